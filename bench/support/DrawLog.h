// A frame's draws written down instead of drawn, and played again by the outside references: SDL2's
// SDL_BlitSurface and pixman's composite, onto the same screen pixels. Every picture is placed at the
// size ours drew it, unturned: a turned or stretched draw at its box's top-left at the scale ours gave
// it (SDL_BlitScaled, nearest pixel; pixman's bilinear scale), a mesh whole at its source size (or, for
// pixman when asked, its own triangles: support/PixmanTriangles.h); tinted and blended or added as ours
// was. pixman takes the premultiplied pixels its operators expect and the tint's alpha as a solid mask.
// A picture our images know to be opaque is copied by both, as ours copies it. Fills are drawn as fills.
// Lines, spans and polygons are counted, not played.
#pragma once

#include "core/Color.h"
#include "core/Matrix.h"
#include "core/Rect.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "support/PixmanTriangles.h"
#include "support/References.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <pixman.h>
#include <vector>

// Records a frame's draw calls instead of drawing them. Each picture or fill call appends one
// Sprite in call order; lines, spans and polygons only raise `unplayed`. The replays below hold
// `sprites` by reference and play it in that order, and a mesh draw's Sprite points into `meshes`
// by index.
class DrawLog : public Tolm::Image
{
public:
    // A picture's draw, or a fill when source is null; `to` is the size ours drew it at.
    struct Sprite
    {
        // Null marks a fill. The replays keep only Tolm::MemoryImage sources, and skip a picture
        // of any other image type.
        Tolm::Image* source;
        // For a fill, this is the rectangle filled; its size is also the fill's size in both
        // replays.
        Tolm::Rect from;
        // The screen position of the drawn box's top-left. Float positions are cut toward zero by
        // int(), so 12.9 becomes 12.
        int x;
        int y;
        // For a fill, this is its colour. Any alpha below 255 makes the replays blend instead of
        // copy.
        Tolm::Color tint;
        // Only DrawModeAdditive is told apart; every other mode plays as ordinary blending.
        int drawMode;
        // The drawn size. It equals from's size unless the call stretched or scaled the picture.
        int toWidth;
        int toHeight;
        // The mesh's triangles in `meshes` where this is a mesh's draw, else -1.
        int mesh = -1;

        // A 32 x 32 source drawn at 64 x 32 is scaled, so SDL uses SDL_BlitScaled and pixman sets
        // a scale transform.
        bool Scaled() const { return toWidth != from.width || toHeight != from.height; }
    };

    // Only the Image's size is set, so callers see a screen of that size; no pixels are allocated.
    DrawLog(int screenWidth, int screenHeight)
    {
        width = screenWidth;
        height = screenHeight;
    }
    // Recorded at the source rectangle's own size.
    void Blit(Tolm::Image* source, int x, int y, const Tolm::Rect& from, const Tolm::Color& tint, int mode) override
    {
        Add(source, from, x, y, tint, mode);
    }
    // The mirroring is not recorded; the picture plays unmirrored.
    void BlitMirror(Tolm::Image* source, int x, int y, const Tolm::Rect& from, const Tolm::Color& tint,
                    int mode) override
    {
        Add(source, from, x, y, tint, mode);
    }
    // The second rectangle is ignored, and the position is cut to whole pixels.
    void BlitF(Tolm::Image* source, float x, float y, const Tolm::Rect& from, const Tolm::Rect&,
               const Tolm::Color& tint, int mode) override
    {
        Add(source, from, int(x), int(y), tint, mode);
    }
    // The matrix turns the picture about its middle and may carry it too.
    void BlitMatrix(Tolm::Image* source, float x, float y, const Tolm::Matrix3& matrix, const Tolm::Rect&,
                    const Tolm::Color& tint, int mode, const Tolm::Rect& from, bool) override
    {
        // What the matrix makes of the point (0,0,1) is its carry. What it makes of the unit
        // vectors (w = 0) are the picture's axes, and their lengths are the scale whatever the
        // turn.
        const Tolm::Vector3 middle = matrix.TransformVector3(Tolm::Vector3{0, 0, 1});
        const Tolm::Vector3 across = matrix.TransformVector3(Tolm::Vector3{1, 0, 0});
        const Tolm::Vector3 down = matrix.TransformVector3(Tolm::Vector3{0, 1, 0});
        // Rounded to the nearest pixel and at least 1. A 30-wide source whose across vector is (0,
        // 2), a quarter turn at twice the size, records w = 60.
        const int w = std::max(1, int(float(from.width) * std::hypot(across.x, across.y) + 0.5f));
        const int h = std::max(1, int(float(from.height) * std::hypot(down.x, down.y) + 0.5f));
        // The box is centred on the carried middle. With x = 100, middle.x = 0 and w = 60, the box
        // starts at 70.
        sprites.push_back({source, from, int(x + middle.x) - w / 2, int(y + middle.y) - h / 2, tint, mode, w, h});
    }
    // The angle and the two floats after it are dropped, so the picture plays unturned at its
    // source size.
    void BlitRotated(Tolm::Image* source, float x, float y, const Tolm::Rect& from, const Tolm::Rect&,
                     const Tolm::Color& tint, int mode, double, float, float) override
    {
        Add(source, from, int(x), int(y), tint, mode);
    }
    // The `to` rectangle gives both place and size; the clip rectangle and the flag are ignored.
    void StretchBlit(Tolm::Image* source, const Tolm::Rect& to, const Tolm::Rect& from, const Tolm::Rect&,
                     const Tolm::Color& tint, int mode, bool) override
    {
        sprites.push_back({source, from, to.x, to.y, tint, mode, to.width, to.height});
    }
    // Recorded like StretchBlit; the mirroring is dropped.
    void StretchBlitMirror(Tolm::Image* source, const Tolm::Rect& to, const Tolm::Rect& from, const Tolm::Rect&,
                           const Tolm::Color& tint, int mode, bool) override
    {
        sprites.push_back({source, from, to.x, to.y, tint, mode, to.width, to.height});
    }
    // A mesh bends its picture along a path: its box says little of the pixels drawn, so the picture is
    // placed whole at the box's top-left. Its triangles are kept too, moved by the offset, for references
    // that draw triangles.
    void BlitTexturedTriangles(Tolm::Image* source, const Tolm::TexVertex* vertices, int count, const Tolm::Rect&,
                               const Tolm::Color& tint, int mode, float offsetX, float offsetY, bool bilinear) override
    {
        // `count` is a number of triangles. With no source or no triangles, no sprite and no mesh
        // are recorded.
        if (!source || count == 0) {
            return;
        }
        // The smallest x and y over all 3 * count vertices make the box's top-left before the
        // offset.
        float left = vertices[0].x;
        float top = vertices[0].y;
        for (int i = 1; i < 3 * count; ++i) {
            left = std::min(left, vertices[i].x);
            top = std::min(top, vertices[i].y);
        }
        // The whole source is placed at its own size. Minima of (10.7, 4.2) with offset (100, 50)
        // give (110, 54).
        Add(source, Tolm::Rect(0, 0, source->width, source->height), int(left + offsetX), int(top + offsetY), tint,
            mode);
        // The vertices are copied. `mesh` is used only before the next emplace_back could move the
        // vector; sprites keep an index, not a pointer.
        Mesh& mesh = meshes.emplace_back(Mesh{{vertices, vertices + 3 * count}, bilinear});
        // Only positions are moved, so the stored triangles sit in screen coordinates; u and v
        // stay as given.
        for (Tolm::TexVertex& vertex : mesh.vertices) {
            vertex.x += offsetX;
            vertex.y += offsetY;
        }
        // sprites.back() is the sprite Add just pushed.
        sprites.back().mesh = int(meshes.size()) - 1;
    }
    // The rectangle doubles as `from`, so a fill's from size and to size are equal.
    void FillRect(const Tolm::Rect& rect, const Tolm::Color& color, int mode) override
    {
        Add(nullptr, rect, rect.x, rect.y, color, mode);
    }
    // Reports true while only counting the call.
    bool FillPolygonAccelerated(const int*, int, const Tolm::Rect&, const Tolm::Color&, int, int, int) override
    {
        ++unplayed;
        return true;
    }
    void DrawLine(double, double, double, double, const Tolm::Color&, int) override { ++unplayed; }
    void DrawLineSmooth(double, double, double, double, const Tolm::Color&, int) override { ++unplayed; }
    void FillSpans(const Tolm::FillSpan*, int, const Tolm::Color&, int) override { ++unplayed; }
    void FillSpansWithCoverage(const Tolm::FillSpan*, int, const Tolm::Color&, int, const unsigned char*, int, int, int,
                               int) override
    {
        ++unplayed;
    }

    // Triangles of a mesh, three vertices each.
    struct Mesh
    {
        // Three vertices per triangle, already moved by the draw's offset.
        std::vector<Tolm::TexVertex> vertices;
        bool bilinear;
    };

    // The draws in call order. PixmanReplay's `triangles` is indexed by position in this vector.
    std::vector<Sprite> sprites;
    // Indexed by Sprite::mesh.
    std::vector<Mesh> meshes;
    // Draws the references leave out.
    int unplayed = 0;

private:
    // Draws recorded here keep the source size, so Scaled() is false for them.
    void Add(Tolm::Image* source, const Tolm::Rect& from, int x, int y, const Tolm::Color& tint, int mode)
    {
        sprites.push_back({source, from, x, y, tint, mode, from.width, from.height});
    }
};

// Neither flag set means the replays may copy the picture rather than blend it, when the tint is
// fully opaque and the draw is not additive.
inline bool IsOpaque(const Tolm::MemoryImage& image)
{
    return !image.hasTransparency && !image.hasPartialAlpha;
}

// Our pictures as SDL2 surfaces, and a surface of each translucent fill's colour and size.
class SdlReplay
{
public:
    // `frame` is held by reference and must outlive this object unchanged. Every surface is made
    // here, outside any timed Draw. Each image is wrapped once however often it is drawn.
    SdlReplay(const std::vector<DrawLog::Sprite>& frame, Tolm::MemoryImage& screen)
        : frame(frame), target(WrapSurface(screen))
    {
        for (const DrawLog::Sprite& sprite : frame) {
            // Only translucent fills need a surface; opaque ones are filled straight into the
            // target. Fill surfaces are pushed in frame order.
            if (!sprite.source && sprite.tint.alpha < 255) {
                SDL_Surface* fill = SDL_CreateRGBSurfaceWithFormat(0, sprite.from.width, sprite.from.height, 32,
                                                                   SDL_PIXELFORMAT_ARGB8888);
                SDL_FillRect(fill, nullptr, sprite.tint.ToPacked());
                fills.push_back(fill);
            }
            // A source that is not a MemoryImage casts to null and gets no surface, so Draw finds
            // nothing for it and skips it.
            auto* image = dynamic_cast<Tolm::MemoryImage*>(sprite.source);
            if (image && !surfaces.count(image)) {
                surfaces[image] = WrapSurface(*image);
            }
        }
    }
    ~SdlReplay()
    {
        for (auto& [image, surface] : surfaces) {
            SDL_FreeSurface(surface);
        }
        for (SDL_Surface* fill : fills) {
            SDL_FreeSurface(fill);
        }
        SDL_FreeSurface(target);
    }
    SdlReplay(const SdlReplay&) = delete;
    SdlReplay& operator=(const SdlReplay&) = delete;

    // `fill` steps through `fills` in the order the constructor made them: one surface per
    // translucent fill, in frame order.
    void Draw()
    {
        auto fill = fills.begin();
        for (const DrawLog::Sprite& sprite : frame) {
            // SDL_BlitSurface may rewrite this rectangle to the clipped one; it is a fresh local
            // for each sprite.
            SDL_Rect to{sprite.x, sprite.y, sprite.toWidth, sprite.toHeight};
            if (!sprite.source) {
                if (sprite.tint.alpha == 255) {
                    SDL_FillRect(target, &to, sprite.tint.ToPacked());
                } else {
                    // The whole fill surface is blended. No colour or alpha mod is set, so the
                    // surface's own pixels carry the colour.
                    Blend(*fill++, sprite, nullptr, &to, false);
                }
                continue;
            }
            auto found = surfaces.find(dynamic_cast<Tolm::MemoryImage*>(sprite.source));
            if (found != surfaces.end()) {
                SDL_Rect from{sprite.from.x, sprite.from.y, sprite.from.width, sprite.from.height};
                // Copying mirrors our own path for opaque pictures at full alpha drawn normally.
                const bool copy =
                    IsOpaque(*found->first) && sprite.tint.alpha == 255 && sprite.drawMode != Tolm::DrawModeAdditive;
                Blend(found->second, sprite, &from, &to, copy);
            }
        }
    }

private:
    // Blend mode and mods are state on the surface, and one surface can serve several sprites.
    // They are therefore set again on every draw.
    void Blend(SDL_Surface* source, const DrawLog::Sprite& sprite, SDL_Rect* from, SDL_Rect* to, bool copy)
    {
        SDL_SetSurfaceBlendMode(source, copy                                        ? SDL_BLENDMODE_NONE
                                        : sprite.drawMode == Tolm::DrawModeAdditive ? SDL_BLENDMODE_ADD
                                                                                    : SDL_BLENDMODE_BLEND);
        if (sprite.source) {
            // Only pictures take the tint as colour and alpha mods; fills already hold their
            // colour.
            SDL_SetSurfaceColorMod(source, Uint8(sprite.tint.red), Uint8(sprite.tint.green), Uint8(sprite.tint.blue));
            SDL_SetSurfaceAlphaMod(source, Uint8(sprite.tint.alpha));
        }
        if (sprite.Scaled()) {
            SDL_BlitScaled(source, from, target, to);
        } else {
            SDL_BlitSurface(source, from, target, to);
        }
    }

    // Borrowed from the caller, as in SdlReplay.
    const std::vector<DrawLog::Sprite>& frame;
    SDL_Surface* target;
    // One surface per distinct image, freed in the destructor.
    std::map<Tolm::MemoryImage*, SDL_Surface*> surfaces;
    std::vector<SDL_Surface*> fills;
};

// Our pictures premultiplied for pixman, and a solid mask for each tint's alpha. Given the frame's
// meshes, a mesh's draw composites its own triangles instead of its whole picture, or their floor.
class PixmanReplay
{
public:
    // WholePicture plays a mesh like any picture. Triangles uses PixmanTriangles::Draw, and
    // TrianglesFloor uses DrawFloor.
    enum class Meshes
    {
        WholePicture,
        Triangles,
        TrianglesFloor,
    };

    // Without `meshes`, `triangles` stays empty and every mesh plays as its whole picture.
    PixmanReplay(const std::vector<DrawLog::Sprite>& frame, Tolm::MemoryImage& screen,
                 const std::vector<DrawLog::Mesh>* meshes = nullptr, Meshes asked = Meshes::WholePicture)
        : frame(frame), target(WrapPixman(screen)), floor(asked == Meshes::TrianglesFloor)
    {
        for (const DrawLog::Sprite& sprite : frame) {
            auto* image = dynamic_cast<Tolm::MemoryImage*>(sprite.source);
            if (image && !sources.count(image)) {
                // try_emplace builds the non-copyable Premultiplied in place, once per image.
                sources.try_emplace(image, *image);
            }
            // One entry per sprite, null for draws that are not meshes, so Draw can index by the
            // sprite's position. Triangles() reads the entry just put in `sources`, so that step
            // must come first.
            if (meshes && asked != Meshes::WholePicture) {
                triangles.push_back(image && sprite.mesh >= 0
                                        ? Triangles((*meshes)[std::size_t(sprite.mesh)], *image, sprite.tint, screen)
                                        : nullptr);
            }
            // One solid mask per distinct alpha below 255. Multiplying by 257 spreads 0-255 over
            // pixman's 0-65535, so 128 becomes 32896.
            if (sprite.source && sprite.tint.alpha < 255 && !masks.count(sprite.tint.alpha)) {
                const uint16_t alpha = uint16_t(sprite.tint.alpha * 257);
                pixman_color_t solid{alpha, alpha, alpha, alpha};
                masks[sprite.tint.alpha] = pixman_image_create_solid_fill(&solid);
            }
        }
    }
    ~PixmanReplay()
    {
        for (auto& [image, premultiplied] : sources) {
            pixman_image_unref(premultiplied.image);
        }
        for (auto& [alpha, mask] : masks) {
            pixman_image_unref(mask);
        }
        pixman_image_unref(target);
    }
    PixmanReplay(const PixmanReplay&) = delete;
    PixmanReplay& operator=(const PixmanReplay&) = delete;

    // Plays the frame in recorded order onto the wrapped screen.
    void Draw()
    {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const DrawLog::Sprite& sprite = frame[i];
            const pixman_op_t op = sprite.drawMode == Tolm::DrawModeAdditive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
            if (!sprite.source) {
                const Tolm::Color& c = sprite.tint;
                // Premultiplied in 16 bits. Red 200 at alpha 128 gives 200 * 128 / 255 = 100, then
                // 25700.
                pixman_color_t color{uint16_t(c.red * c.alpha / 255 * 257), uint16_t(c.green * c.alpha / 255 * 257),
                                     uint16_t(c.blue * c.alpha / 255 * 257), uint16_t(c.alpha * 257)};
                // The coordinates are cut to 16 bits, as pixman_rectangle16_t holds them.
                pixman_rectangle16_t box{int16_t(sprite.x), int16_t(sprite.y), uint16_t(sprite.from.width),
                                         uint16_t(sprite.from.height)};
                // An opaque fill replaces the pixels with SRC; a translucent one blends with the
                // sprite's operator.
                pixman_image_fill_rectangles(c.alpha == 255 ? PIXMAN_OP_SRC : op, target, &color, 1, &box);
                continue;
            }
            auto found = sources.find(dynamic_cast<Tolm::MemoryImage*>(sprite.source));
            if (found == sources.end()) {
                continue;
            }
            // The size check covers the empty `triangles` left when meshes were not asked for.
            if (i < triangles.size() && triangles[i]) {
                if (floor) {
                    triangles[i]->DrawFloor(target);
                } else {
                    triangles[i]->Draw(target);
                }
                continue;
            }
            pixman_image_t* source = found->second.image;
            // Alpha 255 has no mask, so the find fails and the composite runs unmasked.
            auto mask = masks.find(sprite.tint.alpha);
            int fromX = sprite.from.x;
            int fromY = sprite.from.y;
            // The transform maps destination pixels back into the source. Drawing 32 wide at 64
            // gives a factor of 0.5, and the translation starts sampling at from's corner, so the
            // source offsets become 0.
            if (sprite.Scaled()) {
                pixman_transform_t scale;
                pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(sprite.from.width) / sprite.toWidth),
                                            pixman_double_to_fixed(double(sprite.from.height) / sprite.toHeight));
                scale.matrix[0][2] = pixman_int_to_fixed(fromX);
                scale.matrix[1][2] = pixman_int_to_fixed(fromY);
                pixman_image_set_transform(source, &scale);
                fromX = 0;
                fromY = 0;
            }
            pixman_image_composite32(op, source, mask == masks.end() ? nullptr : mask->second, target, fromX, fromY, 0,
                                     0, sprite.x, sprite.y, sprite.toWidth, sprite.toHeight);
            if (sprite.Scaled()) {
                // The same source image serves later sprites, so its scale is cleared before they
                // sample it.
                pixman_image_set_transform(source, nullptr);
            }
        }
    }

private:
    // The texture must already be in `sources`, or at() throws. The pointer stays valid because
    // map nodes never move and the vector is never resized.
    std::unique_ptr<PixmanTriangles> Triangles(const DrawLog::Mesh& mesh, Tolm::MemoryImage& texture,
                                               const Tolm::Color& tint, const Tolm::MemoryImage& screen)
    {
        return std::make_unique<PixmanTriangles>(mesh.vertices, sources.at(&texture).pixels.data(), texture.width,
                                                 texture.height, mesh.bilinear, tint, screen.width, screen.height);
    }

    // Owns the pixel buffer pixman_image_create_bits reads from without copying, so the buffer
    // lives exactly as long as `image`.
    struct Premultiplied
    {
        explicit Premultiplied(Tolm::MemoryImage& image) : pixels(size_t(image.width) * size_t(image.height))
        {
            const uint32_t* bits = image.GetBits();
            // A null bits pointer leaves every pixel zero.
            for (size_t i = 0; i < pixels.size() && bits; ++i) {
                const uint32_t a = bits[i] >> 24;
                // Each colour is multiplied by alpha with rounding. Colour 200 at alpha 128 gives
                // (25600 + 127) / 255 = 100.
                const auto scaled = [&](int shift) { return ((bits[i] >> shift & 0xFF) * a + 127) / 255 << shift; };
                pixels[i] = a << 24 | scaled(16) | scaled(8) | scaled(0);
            }
            this->image =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height, pixels.data(), image.width * 4);
            // The filter only matters under the scale transform Draw sets; unscaled draws sample
            // whole texels.
            pixman_image_set_filter(this->image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
        Premultiplied(const Premultiplied&) = delete;
        Premultiplied& operator=(const Premultiplied&) = delete;
        std::vector<uint32_t> pixels;
        pixman_image_t* image = nullptr;
    };

    const std::vector<DrawLog::Sprite>& frame;
    pixman_image_t* target;
    // One premultiplied copy per distinct image.
    std::map<Tolm::MemoryImage*, Premultiplied> sources;
    // Keyed by tint alpha, for values below 255 only.
    std::map<int, pixman_image_t*> masks;
    // A mesh's triangles at its draw's place in the frame, when asked for.
    std::vector<std::unique_ptr<PixmanTriangles>> triangles;
    // Set only when TrianglesFloor was asked for.
    bool floor;
};
