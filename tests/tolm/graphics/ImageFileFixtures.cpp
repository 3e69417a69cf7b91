/*
 * Builds image files in memory for the loader tests. TGA and GIF files are put together byte by
 * byte, with 16-bit fields written low byte first. GIF pixel data runs through the LZW encoder
 * here, which packs its codes with BitWriter and splits them with SubBlocks. PNG, JPEG and JPEG
 * 2000 files are written by libpng, libjpeg and OpenJPEG through callbacks into strings. The
 * libpng and libjpeg paths catch library errors by jumping back with longjmp, destroy their
 * structs and throw std::runtime_error; the OpenJPEG path throws once any encode step fails.
 * DecodeJpegDirectly reads a JPEG back through libjpeg alone to give reference pixels.
 */
#include "ImageFileFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <map>
#include <openjpeg.h>
#include <png.h>
#include <stdexcept>

namespace ImageFileFixtures {

namespace {

// Appends the value as two bytes, low byte first; bits above 16 are dropped, so 0x12345 writes
// 0x45 then 0x23.
void Put16(std::string& out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// Codes of varying width, least significant bit first.
class BitWriter
{
public:
    // ORs the code in above the bits still pending and emits every whole byte from the bottom. The
    // code must fit in bits, or its high bits land in later codes. Example: Put(4, 3) then Put(5,
    // 3) leaves buffer 0b101100 with count 6, and no byte is emitted yet.
    void Put(int code, int bits)
    {
        buffer |= uint32_t(code) << count;
        count += bits;
        while (count >= 8) {
            bytes += char(buffer & 0xFF);
            buffer >>= 8;
            count -= 8;
        }
    }
    // Flushes a partial last byte whose unused high bits are zero.
    std::string Finish()
    {
        if (count > 0) {
            bytes += char(buffer & 0xFF);
        }
        return bytes;
    }

private:
    std::string bytes;
    // Bits not yet emitted, lowest first; count says how many are valid, from 0 to 7 between
    // calls, so a 12-bit code never overflows the 32 bits.
    uint32_t buffer = 0;
    int count = 0;
};

// Splits data into runs of at most 255 bytes, each led by its length byte, then adds a zero-length
// block as the end. For example, 600 bytes become blocks of 255, 255 and 90, and empty data gives
// only the end byte.
std::string SubBlocks(const std::string& data)
{
    std::string out;
    for (size_t at = 0; at < data.size(); at += 255) {
        std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0';
    return out;
}

// Writes each 0xRRGGBB entry as red, green and blue bytes; the top byte is ignored.
std::string ColorTable(const std::vector<uint32_t>& table)
{
    std::string out;
    for (uint32_t entry : table) {
        out += char((entry >> 16) & 0xFF);
        out += char((entry >> 8) & 0xFF);
        out += char(entry & 0xFF);
    }
    return out;
}

// The flag bits of a table of 2^(k+1) entries.
int TableSizeBits(size_t entries)
{
    int bits = 0;
    // Finds the smallest k for which 2^(k+1) holds all entries: 4 entries give 1, 5 give 2, and 1
    // or 2 give 0.
    while ((size_t(2) << bits) < entries) {
        ++bits;
    }
    return bits;
}

// libpng output callback: appends each chunk to the std::string that Png registers as the io
// pointer.
void PngWrite(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Everything already goes straight into the string, so a flush has nothing to do.
void PngFlush(png_structp) {}

// The manager comes first, so the info->err pointer that libjpeg hands back can be cast to the
// whole struct to reach jump.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit: it jumps back to the setjmp in Jpeg or
// DecodeJpegDirectly, which destroy the struct and throw.
[[noreturn]] void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A growing file in memory that the JP2 writer can seek back in, to fill in box lengths.
struct MemoryFile
{
    std::string bytes;
    // After a seek, position can lie before the end; writes then overwrite in place and grow the
    // string only past its end.
    size_t position = 0;
};

OPJ_SIZE_T OpjWrite(void* buffer, OPJ_SIZE_T count, void* user)
{
    MemoryFile* file = static_cast<MemoryFile*>(user);
    // Grows the string before the write runs past its end; the function always reports the whole
    // count as written.
    if (file->bytes.size() < file->position + count) {
        file->bytes.resize(file->position + count);
    }
    std::memcpy(file->bytes.data() + file->position, buffer, count);
    file->position += count;
    return count;
}

OPJ_OFF_T OpjSkip(OPJ_OFF_T count, void* user)
{
    MemoryFile* file = static_cast<MemoryFile*>(user);
    // Moves forward and zero-fills up to the new position, so that skipped space exists when the
    // encoder seeks back to fill it.
    file->position += size_t(count);
    if (file->bytes.size() < file->position) {
        file->bytes.resize(file->position);
    }
    return count;
}

OPJ_BOOL OpjSeek(OPJ_OFF_T offset, void* user)
{
    // Sets an absolute offset without growing the string; the next write grows it if needed.
    static_cast<MemoryFile*>(user)->position = size_t(offset);
    return OPJ_TRUE;
}

} // namespace

std::string Tga(uint8_t imageType, int width, int height, uint8_t bitsPerPixel, uint8_t descriptor,
                const std::string& body, const std::string& id)
{
    std::string out;
    // The id length is a single byte, so id must be at most 255 bytes to be counted right.
    out += char(id.size());
    out += '\0';
    out += char(imageType);
    // Five colour-map specification bytes and the x and y origin, all zero.
    out.append(9, '\0');
    Put16(out, width);
    Put16(out, height);
    out += char(bitsPerPixel);
    out += char(descriptor);
    return out + id + body;
}

LzwStream LzwEncode(const std::vector<uint8_t>& indexes, int minimumCodeSize, bool clearWhenFull)
{
    // With minimumCodeSize 2: clear is 4, end is 5, the first free code is 6, and codes start 3
    // bits wide.
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    int codeSize = minimumCodeSize + 1;
    int nextCode = clear + 2;
    // Maps a (prefix code, next index) pair to the code for that string; single indexes are their
    // own codes and are never stored.
    std::map<std::pair<int, int>, int> table;
    BitWriter bits;
    LzwStream stream;
    // Stays at the full count unless the table fills while clearWhenFull is false.
    stream.indexesBeforeFullTable = indexes.size();
    bool full = false;
    bits.Put(clear, codeSize);
    // Empty input gives clear then end, and nothing else.
    if (indexes.empty()) {
        bits.Put(end, codeSize);
        stream.subBlocks = SubBlocks(bits.Finish());
        return stream;
    }
    // current is the code of the longest string matched so far; each new index either extends it
    // through the table or ends it.
    int current = indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        auto found = table.find({current, indexes[i]});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        // The match ends here, so its code goes out at the current width before the new string is
        // added.
        bits.Put(current, codeSize);
        // Only codes 0 to 4095 exist; beyond that the table is either reset or frozen.
        if (nextCode < 4096) {
            table[{current, indexes[i]}] = nextCode++;
            // Widens once the next code no longer fits. With minimum 2, assigning code 8 makes
            // nextCode 9, which is greater than 8, so the width grows from 3 to 4 bits; it stops
            // at 12.
            if (nextCode > (1 << codeSize) && codeSize < 12) {
                ++codeSize;
            }
        } else if (clearWhenFull) {
            // Emits clear at the old width, then starts over with an empty table and the starting
            // width.
            bits.Put(clear, codeSize);
            table.clear();
            nextCode = clear + 2;
            codeSize = minimumCodeSize + 1;
        } else if (!full) {
            // Frozen: no more strings are added, and the first index where that happened is
            // recorded only once.
            full = true;
            // The decoder reads one more code before its own table is full: the one just written.
            stream.indexesBeforeFullTable = i;
        }
        // The unmatched index starts the next string.
        current = indexes[i];
    }
    // Flushes the last match, then ends the stream.
    bits.Put(current, codeSize);
    bits.Put(end, codeSize);
    stream.subBlocks = SubBlocks(bits.Finish());
    return stream;
}

std::string GraphicControl(int transparentIndex)
{
    std::string out = "\x21\xF9\x04";
    // The flags byte sets only the transparency bit, and only when an index is given; the delay is
    // zero, and the index byte is 0 when there is none.
    out += char(transparentIndex >= 0 ? 1 : 0);
    out += '\0';
    out += '\0';
    out += char(transparentIndex >= 0 ? transparentIndex : 0);
    out += '\0';
    return out;
}

std::string Gif(const GifParts& parts)
{
    std::string out = parts.signature;
    Put16(out, parts.width);
    Put16(out, parts.height);
    // Sets the global-table bit and size bits only when a table is given; the background index and
    // aspect bytes that follow are zero.
    out += char(parts.globalTable.empty() ? 0 : 0x80 | TableSizeBits(parts.globalTable.size()));
    out += '\0';
    out += '\0';
    out += ColorTable(parts.globalTable);
    out += parts.beforeImage;
    out += '\x2C';
    // The image sits at 0,0 and covers the whole logical screen.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, parts.width);
    Put16(out, parts.height);
    // Interlacing, the local-table bit and the local table's size bits share one byte.
    int flags = parts.interlaced ? 0x40 : 0;
    if (!parts.localTable.empty()) {
        flags |= 0x80 | TableSizeBits(parts.localTable.size());
    }
    out += char(flags);
    out += ColorTable(parts.localTable);
    out += char(parts.minimumCodeSize);
    // Ready-made data takes priority; otherwise the indexes are encoded with the minimum code size
    // written just before, clearing when the table fills.
    out += parts.data.empty() ? LzwEncode(parts.indexes, parts.minimumCodeSize).subBlocks : parts.data;
    return out + parts.afterImage;
}

std::string Png(const PngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on an error; the write structs are destroyed and the failure becomes
    // an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t entry : spec.palette) {
        // Each 0xRRGGBB entry becomes a libpng colour; every png_byte cast keeps only the low byte
        // of its shift.
        palette.push_back({png_byte(entry >> 16), png_byte(entry >> 8), png_byte(entry)});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (!spec.transparency.empty()) {
        // The bytes go in as libpng's transparency array, with a null colour value.
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const std::string& row : spec.rows) {
        // The const_cast only fits libpng's pointer type. spec.rows must supply one packed row per
        // image row, because png_write_image walks the full height.
        rows.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(row.data())));
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string Jpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality)
{
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // The handler is replaced after jpeg_std_error fills in the defaults, so that errors jump back
    // instead of exiting.
    error.manager.error_exit = JpegFail;
    // jpeg_mem_dest allocates buffer and sets size; the data is copied out and the buffer freed
    // after compression.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        throw std::runtime_error("libjpeg could not write the fixture");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    // Any count other than 1 or 3 is treated as CMYK.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows lie back to back, width × components samples each, so samples must hold height such
        // rows.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::vector<uint32_t> DecodeJpegDirectly(const std::string& file)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error("libjpeg could not read the fixture");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, so it overrides the file's default and every file comes out as
    // RGB.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<uint32_t> pixels;
    // One reused row buffer, three samples per pixel because the output is RGB.
    std::vector<JSAMPLE> row(info.output_width * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rowPointer = row.data();
        jpeg_read_scanlines(&info, &rowPointer, 1);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            pixels.push_back(Argb(255, row[x * 3], row[x * 3 + 1], row[x * 3 + 2]));
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

std::string J2K(const J2KSpec& spec)
{
    std::vector<opj_image_cmptparm_t> parameters(size_t(spec.components));
    for (int c = 0; c < spec.components; ++c) {
        // Only components 1 and 2 are subsampled. With step 2, a width of 5 gives them (5 + 2 - 1)
        // / 2 = 3 columns.
        const int step = (c == 1 || c == 2) ? spec.chromaStep : 1;
        opj_image_cmptparm_t& component = parameters[size_t(c)];
        std::memset(&component, 0, sizeof component);
        component.dx = OPJ_UINT32(step);
        component.dy = OPJ_UINT32(step);
        component.w = OPJ_UINT32((spec.width + step - 1) / step);
        component.h = OPJ_UINT32((spec.height + step - 1) / step);
        component.prec = OPJ_UINT32(spec.precision);
        component.sgnd = 0;
    }
    // One or two components are grey, the second being alpha; three or four are sYCC when ycc is
    // set and sRGB otherwise.
    OPJ_COLOR_SPACE space = spec.components <= 2 ? OPJ_CLRSPC_GRAY : spec.ycc ? OPJ_CLRSPC_SYCC : OPJ_CLRSPC_SRGB;
    opj_image_t* image = opj_image_create(OPJ_UINT32(spec.components), parameters.data(), space);
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = OPJ_UINT32(spec.width);
    image->y1 = OPJ_UINT32(spec.height);
    for (int c = 0; c < spec.components; ++c) {
        const std::vector<int>& plane = spec.planes[size_t(c)];
        // Each plane is copied as it is, so its length must match the component size computed
        // above.
        std::copy(plane.begin(), plane.end(), image->comps[c].data);
    }
    if (spec.components == 2 || spec.components == 4) {
        image->comps[spec.components - 1].alpha = 1;
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // One layer at rate 0 with the reversible wavelet keeps the encoding lossless; a single
    // resolution means no decomposition levels.
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    settings.irreversible = 0;
    settings.numresolution = 1;
    // The multiple-component transform runs only on three or more full-size RGB components, so it
    // is off for YCbCr or subsampled chroma.
    settings.tcp_mct = spec.components >= 3 && !spec.ycc && spec.chromaStep == 1 ? 1 : 0;
    opj_codec_t* codec = opj_create_compress(spec.boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    MemoryFile out;
    // OPJ_FALSE makes this an output stream.
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, OpjWrite);
    opj_stream_set_skip_function(stream, OpjSkip);
    opj_stream_set_seek_function(stream, OpjSeek);
    // && stops at the first step that fails; the cleanup below runs either way.
    bool written = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                   opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!written) {
        throw std::runtime_error("OpenJPEG could not write the fixture");
    }
    // The whole string is returned, because seeks can leave position short of the end.
    return out.bytes;
}

} // namespace ImageFileFixtures
