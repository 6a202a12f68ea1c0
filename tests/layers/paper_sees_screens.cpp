// Must not compile against the canvas, which is below the screens and cannot see their headers
// (the control compiles it against the screens themselves).
#include "screens/Page_Select_Ctr.h"
