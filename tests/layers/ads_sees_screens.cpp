// Must not compile: the advert controllers are below the screens.
#include "screens/TitleCtr.h"
