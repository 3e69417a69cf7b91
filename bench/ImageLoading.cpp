// Image loading against the raw codecs: a set of PNG and JPEG files, like the game's art, is decoded by
// our loaders (file layer, codec set-up, pixel conversion) and by libpng and libjpeg called directly on
// the same files. Our loaders make a new image each time, so the JPEG reference decodes into a new buffer
// too.
#include "graphics/ImageLib.h"
#include "support/References.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <jpeglib.h>
#include <memory>
#include <png.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The files, written once into a folder of their own that goes when the program ends.
struct ImageSet
{
    // The files are written inside the system's temp directory, in a folder named with a random
    // number, so runs side by side don't write over each other's files.
    std::filesystem::path folder;
    std::vector<std::string> pngFiles;
    std::vector<std::string> jpegFiles;

    // This runs when the static set in Images() is destroyed at program exit. The error_code
    // overload of remove_all reports a failure through ignored instead of throwing out of a
    // destructor.
    ~ImageSet()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

using Rgba = std::vector<uint8_t>;

// A soft gradient with grain, as painted backgrounds and photographs have.
Rgba Backdrop(int width, int height, int seed)
{
    // Each image is seeded by its caller, so each file gets its own grain but the same bytes on
    // every run.
    std::mt19937 random{uint32_t(seed)};
    Rgba pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // random() % 9 gives 0 to 8, so the grain runs from -4 to +4 and is added to all three
            // channels alike.
            int grain = int(random() % 9) - 4;
            // Red follows a sine across x, with a period of about 440 pixels. Each channel is
            // clamped to a byte, and alpha stays 255.
            pixels.push_back(uint8_t(std::clamp(int(120 + 100 * std::sin(x / 70.0)) + grain, 0, 255)));
            // Green ramps down the image: for a height of 600, row 0 gives 30 and row 599 gives
            // 599 * 200 / 600 + 30 = 229.
            pixels.push_back(uint8_t(std::clamp(int(y * 200 / height + 30) + grain, 0, 255)));
            pixels.push_back(uint8_t(std::clamp(int(128 + 90 * std::cos((x + y) / 50.0)) + grain, 0, 255)));
            pixels.push_back(255);
        }
    }
    return pixels;
}

// Shaded discs with soft edges on a clear background, as a sheet of sprites.
Rgba Sprites(int width, int height)
{
    Rgba pixels;
    // Each 64 x 64 tile holds one disc. dx and dy run from -31.5 to 31.5, measured from the tile's
    // centre, because cell / 2 is 32.
    const int cell = 64;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = (x % cell) - cell / 2 + 0.5;
            double dy = (y % cell) - cell / 2 + 0.5;
            // A pixel is opaque within 27 pixels of the centre and clear beyond 28, with a
            // one-pixel ramp between: a distance of 27.5 gives 0.5, so alpha 127.
            double edge = std::clamp(28.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            // There are seven kinds per tile row and 7 mod 6 is 1, so each row of tiles shifts the
            // colour kind by one against the row above.
            int kind = (x / cell + y / cell * 7) % 6;
            // The shade is lighter towards the top-left: at the tile corner, dx = dy = -31.5 gives
            // 2.05, which is clamped to 1.3.
            double shade = std::clamp(1.0 - (dx + dy) / 60.0, 0.3, 1.3);
            pixels.push_back(uint8_t(std::clamp((kind * 40 + 40) * shade, 0.0, 255.0)));
            pixels.push_back(uint8_t(std::clamp((220 - kind * 30) * shade, 0.0, 255.0)));
            pixels.push_back(uint8_t(std::clamp((kind % 3) * 100 * shade, 0.0, 255.0)));
            pixels.push_back(uint8_t(edge * 255));
        }
    }
    return pixels;
}

void WritePng(const std::string& name, int width, int height, const Rgba& pixels, bool alpha)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows passed in hold 4 bytes a pixel. For an RGB file, the filler transform has libpng
    // drop the fourth byte of each pixel, and libpng takes write transforms after png_write_info.
    if (!alpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    for (int y = 0; y < height; ++y) {
        // Row y starts at byte y * width * 4 of the RGBA pixels.
        png_write_row(png, pixels.data() + size_t(y) * size_t(width) * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteJpeg(const std::string& name, int width, int height, const Rgba& pixels)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    // There are three components because the RGBA rows are repacked to RGB below, which drops
    // alpha.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so that field has to be set before this call.
    jpeg_set_defaults(&info);
    // The quality is 90, and TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const uint8_t* source = pixels.data() + size_t(info.next_scanline) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            // Each pixel's first three bytes are copied and its alpha byte is skipped.
            std::copy(source + x * 4, source + x * 4 + 3, row.begin() + x * 3);
        }
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

const ImageSet& Images()
{
    // This is built on the first call only. Images() is evaluated as DecodeAll's argument, so the
    // first benchmark to run writes the files before its timed loop starts.
    static const ImageSet set = [] {
        ImageSet made;
        made.folder =
            std::filesystem::temp_directory_path() / ("quendara-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(made.folder);
        auto path = [&](const char* name) { return (made.folder / name).string(); };
        made.pngFiles = {path("backdrop.png"), path("sprites.png"), path("panel.png")};
        // The three PNGs are an opaque 800 x 600 backdrop, a 1024 x 512 sprite sheet with alpha,
        // and an opaque 320 x 240 panel.
        WritePng(made.pngFiles[0], 800, 600, Backdrop(800, 600, 1), false);
        WritePng(made.pngFiles[1], 1024, 512, Sprites(1024, 512), true);
        WritePng(made.pngFiles[2], 320, 240, Backdrop(320, 240, 2), false);
        made.jpegFiles = {path("backdrop.jpg"), path("photo.jpg"), path("splash.jpg")};
        // All three JPEGs are backdrops, each from its own seed: 800 x 600, 1024 x 1024 and 320 x
        // 240.
        WriteJpeg(made.jpegFiles[0], 800, 600, Backdrop(800, 600, 3));
        WriteJpeg(made.jpegFiles[1], 1024, 1024, Backdrop(1024, 1024, 4));
        WriteJpeg(made.jpegFiles[2], 320, 240, Backdrop(320, 240, 5));
        return made;
    }();
    return set;
}

// libjpeg on its own: stdio input and the 32-bit rows our loader asks for too, into a fresh buffer as a
// loaded image's, row by row.
std::unique_ptr<uint32_t[]> RawJpegDecode(const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // This is set after jpeg_read_header, which fills in the default output space. BGRA gives 4
    // bytes a pixel, so each uint32_t of the buffer holds one pixel.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // output_width and output_height are known only once jpeg_start_decompress has run.
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[size_t(info.output_width) * info.output_height]);
    while (info.output_scanline < info.output_height) {
        // Each scanline is written straight into its own row of the buffer, output_scanline rows
        // down.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.get() + size_t(info.output_width) * info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return pixels;
}

// Every file of the set decoded once an iteration.
template <typename Decode>
void DecodeAll(benchmark::State& state, const std::vector<std::string>& files, Decode decode)
{
    for (auto _ : state) {
        for (const std::string& file : files) {
            decode(file);
        }
    }
    // The time covers the whole set: with three files, one file's decode is the iteration time
    // divided by this counter.
    state.counters["files"] = double(files.size());
}

void PngOurs(benchmark::State& state)
{
    DecodeAll(state, Images().pngFiles,
              [](const std::string& file) { benchmark::DoNotOptimize(Tolm::ImageLib::LoadPNG(file)); });
}

void PngLibpng(benchmark::State& state)
{
    // The vector is declared outside the lambda, so every decode of the run is handed the same
    // vector.
    std::vector<uint32_t> pixels;
    DecodeAll(state, Images().pngFiles, [&](const std::string& file) {
        RawPngDecode(file, pixels);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void JpegOurs(benchmark::State& state)
{
    DecodeAll(state, Images().jpegFiles,
              [](const std::string& file) { benchmark::DoNotOptimize(Tolm::ImageLib::LoadJPEG(file)); });
}

void JpegLibjpeg(benchmark::State& state)
{
    // The returned buffer is freed at the end of each call's full expression, so both its
    // allocation and its release fall inside the timed loop.
    DecodeAll(state, Images().jpegFiles,
              [](const std::string& file) { benchmark::DoNotOptimize(RawJpegDecode(file)); });
}

} // namespace

BENCHMARK(PngOurs)->Name("png_files/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PngLibpng)->Name("png_files/libpng")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegOurs)->Name("jpeg_files/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibjpeg)->Name("jpeg_files/libjpeg")->Unit(benchmark::kMillisecond);
