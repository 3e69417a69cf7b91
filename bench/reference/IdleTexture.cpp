// idle_sdl_texture: the outside reference for the game at rest. A plain SDL2 program that shows one
// unchanging 800 x 600 texture through SDL's default renderer 60 times a second, waiting out each
// sixtieth of a second in SDL_Delay, as an idle SDL game would; it runs for the seconds given (30 by
// default) and prints the processor time it used. Compare with the game's own processor time over the
// same span.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

int main(int argc, char** argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "idle_sdl_texture: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Idle texture", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, 800, 600) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "idle_sdl_texture: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Uint32> pixels(800 * 600);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            pixels[std::size_t(y * 800 + x)] = Uint32((x * 255 / 800) << 16 | (y * 255 / 600) << 8 | 0x40);
        }
    }
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 800 * 4);
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 start = SDL_GetPerformanceCounter();
    Uint64 frames = 0;
    bool quit = false;
    while (!quit && SDL_GetPerformanceCounter() - start < Uint64(seconds) * frequency) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        ++frames;
        Uint64 due = start + frames * frequency / 60;
        Uint64 now = SDL_GetPerformanceCounter();
        if (due > now) {
            SDL_Delay(Uint32((due - now) * 1000 / frequency));
        }
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    std::printf("renderer %s frames %llu processor seconds %.3f\n", info.name, (unsigned long long)frames,
                double(std::clock()) / CLOCKS_PER_SEC);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
