// Must not compile against the core: only the SDL backend library sees SDL (the control compiles
// it against that library).
#include <SDL.h>
