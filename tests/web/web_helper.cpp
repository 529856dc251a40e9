// The desktop side of the browser suite:
//   web_helper first-frame <out.ppm>    the main window's first frame as the desktop's toolkit
//                                       paints it (binary PPM), to compare with the page's
//   web_helper solve <assets> <in.ppm>  the board and pattern read from a capture of the page,
//                                       and the presses (cells) that finish that game
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "assets/assets.h"
#include "blocker/blocker.h"
#include "platform/headless/headless_platform.h"
#include "screen.h"
#include "solving.h"
#include "ui/application.h"

namespace {

// Runs the real game form on the headless platform. The call pushed before Run writes the main
// window's pixels as a binary PPM. It returns 0 only when that call found a window that had
// presented at least once and the stream was still good after the last byte.
int FirstFrame(const char* path) {
    platform::HeadlessPlatform platform;
    ui::TApplication application(platform);
    application.InstallResources(assets::ModuleResources());
    application.Title = "Tavra";
    application.CreateForm<TForm1>();
    bool written = false;
    platform.PushCall([&] {
        const platform::WindowId main = platform.MainWindow();
        const auto* window = platform.FindWindow(main);
        // With no window, or no frame shown yet, nothing is written, written stays false and the
        // exit status is 1.
        if (window == nullptr || window->presents == 0) return;
        std::ofstream out(path, std::ios::binary);
        const int w = window->request.width, h = window->request.height;
        // P6 header with width, height and maximum 255, then rows top to bottom at 3 bytes per
        // pixel.
        out << "P6\n" << w << ' ' << h << "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = platform.PixelAt(main, x, y);
                // The pixel is taken as 0x00RRGGBB, and each char cast keeps the low 8 bits:
                // 0x00402040 gives the bytes 0x40, 0x20, 0x40.
                const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                                     static_cast<char>(p)};
                out.write(rgb, 3);
            }
        written = static_cast<bool>(out);
    });
    application.Run();
    return written ? 0 : 1;
}

// Reads only a header with no comment lines. It rejects any magic other than P6, any depth other
// than 255 and any width or height that is not positive, before it sizes the buffer.
bool ReadPpm(const char* path, e2e::Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int depth = 0;
    in >> magic >> image.width >> image.height >> depth;
    // Consumes the single whitespace byte after the depth; without it, every pixel byte would be
    // read one place late.
    in.get();
    if (magic != "P6" || depth != 255 || image.width <= 0 || image.height <= 0) return false;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(image.rgb.data(), static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<bool>(in) && image.Valid();
}

// Classifies each of the 16 board cells and 16 pattern cells of the capture against its swatches,
// solves from that, and prints the cells to press separated by spaces. A read or solve failure
// exits with 1.
int Solve(const char* assets, const char* path) {
    e2e::Image screen;
    e2e::Swatches board, pattern;
    if (!ReadPpm(path, screen) || !board.Load(assets, kBoard.tile) ||
        !pattern.Load(assets, kPattern.tile)) {
        std::cerr << "cannot read the capture or the swatches\n";
        return 1;
    }
    std::array<int, 16> shown{}, goal{};
    for (int c = 0; c < 16; ++c) {
        shown[c] = board.Classify(screen, e2e::BoardCell(c).x, e2e::BoardCell(c).y, kBoard.tile);
        goal[c] =
            pattern.Classify(screen, e2e::PatternCell(c).x, e2e::PatternCell(c).y, kPattern.tile);
    }
    solver::Board state;
    std::vector<int> presses;
    const auto solved = e2e::SolveShownGame(shown, goal, state, presses);
    if (!solved) {
        std::cerr << solved.message() << '\n';
        return 1;
    }
    for (int cell : presses) std::cout << cell << ' ';
    std::cout << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A missing command becomes an empty string, which falls through to the usage line and status
    // 2.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "first-frame" && argc == 3) return FirstFrame(argv[2]);
    if (command == "solve" && argc == 4) return Solve(argv[2], argv[3]);
    std::cerr << "usage: web_helper first-frame <out.ppm> | solve <assets> <in.ppm>\n";
    return 2;
}
