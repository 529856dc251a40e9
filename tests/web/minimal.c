// The yardstick of the web bench: the least an emscripten page does to show one 761 x 562 frame.
#include <emscripten.h>
#include <stdint.h>
#include <stdlib.h>

EM_JS(void, show, (const uint8_t* rgba, int w, int h), {
    const canvas = document.getElementById('frame');
    canvas.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), 0, 0);
});

int main(void) {
    enum { W = 761, H = 562 };
    uint8_t* rgba = malloc(W * H * 4);
    for (int i = 0; i < W * H; ++i) {
        rgba[i * 4] = 64;
        rgba[i * 4 + 1] = 0;
        rgba[i * 4 + 2] = 64;
        rgba[i * 4 + 3] = 255;
    }
    show(rgba, W, H);
    return 0;
}
