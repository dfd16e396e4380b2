#pragma once

#include <memory>

#include "platform/engine/render/device/draw_list.h"

namespace kestrum {

/// Draws with OpenGL ES 3.0 on the context that is current. A null target is the screen.
class GraphicsDevice {
public:
    /// The window's; null without one, when nothing is drawn.
    static GraphicsDevice* current();

    GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    ~GraphicsDevice();

    /// Makes the screen that many pixels. When the window has another size, `present` stretches the picture over
    /// `shown`, its part of the window (from the bottom left), and leaves the rest black.
    void setScreenSize(int width, int height, int windowWidth, int windowHeight, PixelRect shown);
    void clear(Texture* target, Color color);
    void draw(Texture* target, const DrawList& list);
    Bitmap read(Texture* target, PixelRect area);
    /// Brings the screen's picture into the window's buffer; ends the frame.
    void present();
    /// Waits until everything asked for has been drawn.
    void finish();
    /// Sends this frame's drawing on its way and waits until the frame before it is drawn, so that the driver draws
    /// one frame while the next is made and no more than one waits.
    void finishPreviousFrame();
    void release(Texture& texture);
    /// Lets go of the memory that the last frames' vertices took; the next draw fills the buffers again. After
    /// `noteProgramsInUse`, also deletes the compiled programs that were not drawn with since; a later draw that needs
    /// one compiles it again. The textures that earlier frames drew with are let go as this frame is presented, as
    /// after any frame that deleted storage of a megabyte or more, and those deleted are freed then. Between frames.
    void releaseDrawn();
    /// Starts noting which compiled programs are drawn with, for `releaseDrawn`.
    void noteProgramsInUse();
    /// Compiles the program of `state`, and has the driver make its code for drawing with it on the screen, by drawing
    /// a triangle of no area; so the first real draw with that state costs no frame. A program made so is kept through
    /// the next `noteProgramsInUse` as if drawn with. Between frames.
    void prepare(const DrawState& state);
    /// The compiled programs kept.
    size_t programCount() const;
    /// For a texture that renews while drawn and is on this device: makes its second storage now and copies into it
    /// what the texture holds, so that its first renewal neither waits for the driver to clear new storage (16 MB for a
    /// page of the atlas) nor copies all of it. False when it has one already or cannot renew. Between frames.
    bool prepareRenewal(Texture& texture);
    /// Seconds spent writing into textures since the last call, with any wait for the driver.
    double takeUploadSeconds();

    std::string deviceName() const;
    std::string vendorName() const;
    std::string versionText() const;
    /// The card's own memory in megabytes, where its driver tells; 0 otherwise, as for drawing in software.
    int dedicatedMemoryMegabytes() const;

private:
    struct State;
    struct Applied;
    Vector2 bindTarget(Texture* target);
    /// Uploads what has changed.
    void bindTexture(Texture& texture, int unit);
    /// A texture's storage, bound to the active unit, with its sampling.
    unsigned makeStorage(const Texture& texture);
    /// Deletes a texture's storage of that many bytes and forgets it on the units that held it.
    void deleteStorage(unsigned name, int64_t bytes);
    /// Has the driver let go of the textures that earlier frames drew with, so that those deleted are freed now and
    /// those deleted later at once.
    void letGoOfDeleted();
    /// The wrapping and filtering of the bound texture.
    void setSampling(const Texture& texture);
    /// For a texture that renews while drawn and that the frames in flight draw from: puts in use a storage that they
    /// do not, brought up to date, so that what is written next waits for nothing; false when there is none to take.
    bool renew(Texture& texture);
    /// The part `area` of `source` to (x, y) of the bound texture; of an `Alpha8` one, its alpha alone.
    void upload(const Bitmap& source, PixelRect area, int x, int y, bool alphaOnly);
    /// Makes `area` of the bound texture transparent.
    void clearBound(PixelRect area, bool alphaOnly);
    void apply(const DrawState& state, Applied& applied);

    std::unique_ptr<State> state_;
};

} // namespace kestrum
