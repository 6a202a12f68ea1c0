// Must not compile against the advert controllers, which are below the screens (the control
// compiles it against the screens themselves).
#include "screens/TitleCtr.h"
