// Must not compile: only the SDL backend library sees SDL.
#include <SDL.h>
