// SDL backends: window and offscreen rendering.
