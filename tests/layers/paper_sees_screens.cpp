// Must not compile: the canvas is below the screens and cannot see their headers.
#include "screens/Page_Select_Ctr.h"
