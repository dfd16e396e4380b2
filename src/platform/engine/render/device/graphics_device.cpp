#include "platform/engine/render/device/graphics_device.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

#include <GLES3/gl32.h>

#include "platform/engine/render/device/sprite_program.h"

namespace kestrum {
namespace {

using Clock = std::chrono::steady_clock;

GraphicsDevice* currentDevice = nullptr;
/// Tells a texture's copy on this device from one on a device that is gone.
int deviceNumber = 0;

void describeAttribute(int index, int size, GLenum type, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, type != GL_FLOAT, sizeof(DeviceVertex), reinterpret_cast<void*>(offset));
}

void setBlend(DrawState::Blend blend) {
    if (blend == DrawState::Blend::Replace) return glDisable(GL_BLEND);
    glEnable(GL_BLEND);
    glBlendFunc(blend == DrawState::Blend::Multiply ? GL_DST_COLOR : GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

/// What a pass has set on the context, so that a call that shares it with the one before sets nothing again.
struct GraphicsDevice::Applied {
    const SpriteProgram* program = nullptr;
    /// Whether the blend and clip below are set yet.
    bool isSet = false;
    DrawState::Blend blend{};
    PixelRect clip;
};

namespace {

Color32 premultiply(Color32 pixel) {
    const auto scale = [&](int channel) { return static_cast<uint8_t>((channel * pixel.a + 127) / 255); };
    return {scale(pixel.r), scale(pixel.g), scale(pixel.b), pixel.a};
}

Color32 unpremultiply(Color32 pixel) {
    if (pixel.a == 0) return pixel;
    const auto scale = [&](int channel) { return static_cast<uint8_t>(std::min(255, channel * 255 / pixel.a)); };
    return {scale(pixel.r), scale(pixel.g), scale(pixel.b), pixel.a};
}

std::string textOf(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

/// OpenGL ES 3.2 copies between textures, and earlier versions may with an extension.
bool copiesImages() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major > 3 || (major == 3 && minor >= 2)) return true;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint index = 0; index < extensions; ++index) {
        const std::string_view name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, index));
        if (name == "GL_EXT_copy_image" || name == "GL_OES_copy_image") return true;
    }
    return false;
}

/// Uploads go in bands of rows of at most a megabyte, so that a whole page never needs a second copy in memory.
constexpr int bandPixels = 256 * 1024;

int rowsPerBand(int width) { return std::max(1, bandPixels / std::max(1, width)); }

/// What a storage of `texture` of that many pixels takes.
int64_t storageBytes(const Texture& texture, int width, int height) {
    return int64_t{width} * height * (texture.format() == TextureFormat::Alpha8 ? 1 : 4);
}

} // namespace

/// The buffers of one pass. Refilling a buffer that a frame still being drawn reads makes the driver wait for that
/// frame, so passes take turns over several.
struct Stream {
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
};

/// Enough for the passes of the frame being drawn and of the one being made.
constexpr size_t streamCount = 16;
/// The frame being made and the one being drawn: storage that either drew from makes a write wait for them.
constexpr int framesInFlight = 2;
/// The storages of a texture that renews while drawn. Written before the first draw of a frame with it, it takes
/// turns over two; written after that draw as well, in the frame after, it waits.
constexpr size_t maxStorages = 2;
/// What `letGoOfDeleted` draws. A software driver draws each stretch of a frame that goes to one target in a slot of
/// its own, which keeps the textures that it drew with until the driver takes it again: it takes the first slot whose
/// drawing is done, and makes another only when none is. A fight's frames, many stretches each, fill slots that the
/// menu's light frames never take again, so what they drew with stays in memory after it is deleted. So a round that
/// the drawing threads take a while over comes first, that many layers over a target of 4 by 4 tiles of 64 pixels, a
/// tile for each thread, and each light round after it finds the slots before still drawing and takes the next; if the
/// layers were drawn before the light rounds were all asked, it goes again with twice as many, up to that many times.
/// The light rounds reach that many slots, well short of the most that the driver makes, past which it takes the first
/// slot alone and keeps the others as they are.
constexpr int scratchSide = 4 * 64, scratchLayers = 64, scratchAttempts = 2, scratchRounds = 24;
/// Storage of at least so many bytes is mapped on its own, and the system has it back as soon as the driver lets go.
constexpr int64_t mappedStorageBytes = 1 << 20;

/// A compiled program and whether a pass drew with it since `noteProgramsInUse`.
struct KeptProgram {
    explicit KeptProgram(const DrawState& state) : program(state) {}
    SpriteProgram program;
    bool used = true;
    /// Made by `prepare` ahead of its first draw.
    bool prepared = false;
};

struct GraphicsDevice::State {
    std::array<Stream, streamCount> streams;
    size_t nextStream = 0;
    /// By variant, then by the material's shader text.
    std::map<unsigned, std::map<std::string, KeptProgram, std::less<>>> programs;
    /// Set by `noteProgramsInUse` until `releaseDrawn`.
    bool notingUse = false;
    int screenWidth = 1, screenHeight = 1, windowWidth = 1, windowHeight = 1;
    PixelRect shown{0, 0, 1, 1};
    /// Stands in for the window's buffer while the sizes differ.
    Handle<Texture> scaledScreen;
    /// What `letGoOfDeleted` draws into.
    Handle<Texture> scratch;
    /// Set when a scene went or storage of `mappedStorageBytes` or more was deleted, until `present`.
    bool storageWent = false;
    /// Set as the driver was asked to let go, until the next drawing waits for that.
    GLsync letGo = nullptr;
    /// One band of an upload, premultiplied.
    std::vector<Color32> staging;
    /// The same for a texture held as alpha alone.
    std::vector<uint8_t> alphaStaging;
    /// Set when the last frame was sent.
    GLsync lastFrame = nullptr;
    /// The texture on each unit, as far as this device knows; 0 when unknown.
    std::array<GLuint, 2> bound{};
    int activeUnit = -1;
    /// Frames presented so far.
    int frame = 0;
    /// Whether storage can be copied on the device, as textures that renew while drawn need.
    bool copiesImages = false;
    double uploadSeconds = 0;
};

GraphicsDevice* GraphicsDevice::current() { return currentDevice; }

GraphicsDevice::GraphicsDevice() : state_(std::make_unique<State>()) {
    for (auto& stream : state_->streams) {
        glGenVertexArrays(1, &stream.vertexArray);
        glGenBuffers(1, &stream.vertexBuffer);
        glGenBuffers(1, &stream.indexBuffer);
        glBindVertexArray(stream.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream.indexBuffer);
        describeAttribute(SpriteProgram::Pixel, 2, GL_FLOAT, offsetof(DeviceVertex, pixel));
        describeAttribute(SpriteProgram::Uv, 2, GL_FLOAT, offsetof(DeviceVertex, uv));
        describeAttribute(SpriteProgram::Uv1, 2, GL_FLOAT, offsetof(DeviceVertex, uv1));
        describeAttribute(SpriteProgram::VertexColor, 4, GL_UNSIGNED_BYTE, offsetof(DeviceVertex, color));
    }
    glDisable(GL_DITHER);
    state_->copiesImages = copiesImages();
    currentDevice = this;
    ++deviceNumber;
}

GraphicsDevice::~GraphicsDevice() {
    if (state_->lastFrame) glDeleteSync(state_->lastFrame);
    if (state_->letGo) glDeleteSync(state_->letGo);
    for (const auto& stream : state_->streams) {
        glDeleteVertexArrays(1, &stream.vertexArray);
        glDeleteBuffers(1, &stream.vertexBuffer);
        glDeleteBuffers(1, &stream.indexBuffer);
    }
    destroy(state_->scaledScreen);
    destroy(state_->scratch);
    currentDevice = nullptr;
}

void GraphicsDevice::setScreenSize(int width, int height, int windowWidth, int windowHeight, PixelRect shown) {
    auto& state = *state_;
    if (width != state.screenWidth || height != state.screenHeight) destroyImmediate(state.scaledScreen);
    std::tie(state.screenWidth, state.screenHeight) = std::pair(width, height);
    std::tie(state.windowWidth, state.windowHeight) = std::pair(windowWidth, windowHeight);
    state.shown = shown;
    if (width == windowWidth && height == windowHeight) return destroyImmediate(state.scaledScreen);
    if (!state.scaledScreen) state.scaledScreen = create<RenderTexture>(width, height);
}

Vector2 GraphicsDevice::bindTarget(Texture* target) {
    // After the rounds of `letGoOfDeleted`, so that what is drawn next takes the first slots again and not those past.
    if (const GLsync rounds = std::exchange(state_->letGo, nullptr)) {
        glClientWaitSync(rounds, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(rounds);
    }
    if (!target) target = state_->scaledScreen.get();
    if (target) bindTexture(*target, SpriteProgram::mainUnit);
    if (target && target->resident_.framebuffer == 0) {
        glGenFramebuffers(1, &target->resident_.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target->resident_.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->resident_.name, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->resident_.framebuffer : 0);
    const int width = target ? target->width() : state_->screenWidth;
    const int height = target ? target->height() : state_->screenHeight;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    return Vector2(width, height);
}

void GraphicsDevice::bindTexture(Texture& texture, int unit) {
    auto& resident = texture.resident_;
    const bool isNew =
        resident.device != deviceNumber || resident.width != texture.width() || resident.height != texture.height();
    const bool writes = !resident.outdated.isEmpty() || !texture.pieces_.empty();
    const bool isCurrent =
        !isNew && resident.wrapMode == texture.wrapMode && resident.filterMode == texture.filterMode && !writes;
    // One that renews no more lets its other storage go at its next draw, written or not: a page drawn on and on at
    // the menu after a fight kept its 16 MB again.
    if (!isNew && !texture.renews_ && !resident.spares.empty()) {
        const auto bytes = storageBytes(texture, resident.width, resident.height);
        for (const auto& spare : std::exchange(resident.spares, {})) deleteStorage(spare.name, bytes);
    }
    if (isCurrent && state_->bound[unit] == resident.name) {
        resident.usedInFrame = state_->frame;
        return;
    }
    if (std::exchange(state_->activeUnit, unit) != unit) glActiveTexture(GL_TEXTURE0 + unit);
    const auto started = writes || isNew ? Clock::now() : Clock::time_point();
    if (isNew) {
        release(texture);
        resident = {0, 0, deviceNumber, texture.width(), texture.height(), {0, 0, texture.width(), texture.height()}};
        resident.name = makeStorage(texture);
        resident.wrapMode = texture.wrapMode;
        resident.filterMode = texture.filterMode;
    }
    const bool renewed = writes && texture.renews_ && renew(texture);
    glBindTexture(GL_TEXTURE_2D, resident.name);
    state_->bound[unit] = resident.name;
    resident.usedInFrame = state_->frame;
    if (renewed || resident.wrapMode != texture.wrapMode || resident.filterMode != texture.filterMode) {
        resident.wrapMode = texture.wrapMode;
        resident.filterMode = texture.filterMode;
        setSampling(texture);
    }
    const bool alphaOnly = texture.format() == TextureFormat::Alpha8;
    const auto written = [&](PixelRect area) {
        for (auto& spare : resident.spares) spare.lacking.push_back(area);
    };
    if (!resident.outdated.isEmpty()) {
        const auto area = std::exchange(resident.outdated, {});
        // Storage starts undefined; a picture kept on the device only and never held here begins clear.
        if (texture.deviceOnly_ && !texture.holdsPixels() && !texture.picture_) {
            clearBound(area, alphaOnly);
        } else {
            upload(texture.bitmap(), area, area.x, area.y, alphaOnly);
            if (texture.deviceOnly_) resident.content.push_back(area);
        }
        written(area);
    }
    for (auto& piece : std::exchange(texture.pieces_, {})) {
        upload(piece.pixels, {0, 0, piece.pixels.width, piece.pixels.height}, piece.x, piece.y, alphaOnly);
        const PixelRect area{piece.x, piece.y, piece.pixels.width, piece.pixels.height};
        resident.content.push_back(area);
        written(area);
        piece.pixels.letGo();
    }
    if (texture.deviceOnly_) texture.bitmap_.letGo();
    if (writes || isNew) state_->uploadSeconds += std::chrono::duration<double>(Clock::now() - started).count();
}

unsigned GraphicsDevice::makeStorage(const Texture& texture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const bool alphaOnly = texture.format() == TextureFormat::Alpha8;
    glTexStorage2D(GL_TEXTURE_2D, 1, alphaOnly ? GL_R8 : GL_RGBA8, texture.width(), texture.height());
    // A quarter of the memory; it reads as the premultiplied black of its alpha, as four channels would.
    if (alphaOnly) {
        for (const GLenum channel : {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B})
            glTexParameteri(GL_TEXTURE_2D, channel, GL_ZERO);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    setSampling(texture);
    // Whatever the unit held is no longer bound there.
    state_->bound[state_->activeUnit] = name;
    return name;
}

void GraphicsDevice::setSampling(const Texture& texture) {
    const int wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const int filter = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) glTexParameteri(GL_TEXTURE_2D, axis, wrap);
    for (const GLenum way : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) glTexParameteri(GL_TEXTURE_2D, way, filter);
}

bool GraphicsDevice::renew(Texture& texture) {
    auto& resident = texture.resident_;
    const auto isDrawing = [this](int usedInFrame) { return state_->frame - usedInFrame < framesInFlight; };
    if (!state_->copiesImages || resident.framebuffer != 0 || !isDrawing(resident.usedInFrame)) return false;
    auto spare =
        std::ranges::find_if(resident.spares, [&](const Texture::Spare& kept) { return !isDrawing(kept.usedInFrame); });
    if (spare == resident.spares.end()) {
        if (resident.spares.size() + 1 >= maxStorages) return false;
        // What was never given pixels is not copied, so that the copy takes memory only for what the texture shows.
        const Texture::Spare made{
            makeStorage(texture), -1,
            texture.deviceOnly_ ? resident.content : std::vector{PixelRect{0, 0, resident.width, resident.height}}};
        spare = resident.spares.insert(resident.spares.end(), made);
    }
    for (const auto area : spare->lacking) {
        glCopyImageSubData(resident.name, GL_TEXTURE_2D, 0, area.x, area.y, 0, spare->name, GL_TEXTURE_2D, 0, area.x,
                           area.y, 0, area.width, area.height, 1);
    }
    spare->lacking.clear();
    // The copies are made before any writing, so that no frame's drawing stands between them and the new storage.
    std::swap(spare->name, resident.name);
    std::swap(spare->usedInFrame, resident.usedInFrame);
    return true;
}

bool GraphicsDevice::prepareRenewal(Texture& texture) {
    auto& resident = texture.resident_;
    if (!state_->copiesImages || !texture.renews_ || resident.device != deviceNumber || resident.framebuffer != 0 ||
        resident.spares.size() + 1 >= maxStorages)
        return false;
    if (std::exchange(state_->activeUnit, SpriteProgram::mainUnit) != SpriteProgram::mainUnit)
        glActiveTexture(GL_TEXTURE0 + SpriteProgram::mainUnit);
    const auto started = Clock::now();
    const Texture::Spare made{makeStorage(texture), -1, {}};
    // What waits for an upload reaches the spare as the texture's later writes do.
    const auto areas =
        texture.deviceOnly_ ? resident.content : std::vector{PixelRect{0, 0, resident.width, resident.height}};
    for (const auto area : areas) {
        glCopyImageSubData(resident.name, GL_TEXTURE_2D, 0, area.x, area.y, 0, made.name, GL_TEXTURE_2D, 0, area.x,
                           area.y, 0, area.width, area.height, 1);
    }
    resident.spares.push_back(made);
    state_->uploadSeconds += std::chrono::duration<double>(Clock::now() - started).count();
    return true;
}

void GraphicsDevice::upload(const Bitmap& source, PixelRect area, int x, int y, bool alphaOnly) {
    auto& staging = state_->staging;
    const int bandRows = rowsPerBand(area.width);
    if (alphaOnly) {
        // Rows of single bytes are packed tight.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        auto& alphas = state_->alphaStaging;
        for (int first = 0; first < area.height; first += bandRows) {
            const int rows = std::min(bandRows, area.height - first);
            alphas.resize(static_cast<size_t>(area.width) * rows);
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < area.width; ++column)
                    alphas[row * area.width + column] = source.at(area.x + column, area.y + first + row).a;
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + first, area.width, rows, GL_RED, GL_UNSIGNED_BYTE, alphas.data());
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return;
    }
    for (int first = 0; first < area.height; first += bandRows) {
        const int rows = std::min(bandRows, area.height - first);
        staging.resize(static_cast<size_t>(area.width) * rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < area.width; ++column)
                staging[row * area.width + column] = premultiply(source.at(area.x + column, area.y + first + row));
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + first, area.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, staging.data());
    }
}

void GraphicsDevice::clearBound(PixelRect area, bool alphaOnly) {
    auto& staging = state_->staging;
    const int bandRows = rowsPerBand(area.width);
    if (alphaOnly) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        state_->alphaStaging.assign(static_cast<size_t>(area.width) * std::min(bandRows, area.height), 0);
        for (int first = 0; first < area.height; first += bandRows) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y + first, area.width,
                            std::min(bandRows, area.height - first), GL_RED, GL_UNSIGNED_BYTE,
                            state_->alphaStaging.data());
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return;
    }
    staging.assign(static_cast<size_t>(area.width) * std::min(bandRows, area.height), Color32());
    for (int first = 0; first < area.height; first += bandRows) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y + first, area.width, std::min(bandRows, area.height - first),
                        GL_RGBA, GL_UNSIGNED_BYTE, staging.data());
    }
}

void GraphicsDevice::release(Texture& texture) {
    const auto resident = std::exchange(texture.resident_, {});
    if (resident.device != deviceNumber) return;
    glDeleteFramebuffers(1, &resident.framebuffer);
    const auto bytes = storageBytes(texture, resident.width, resident.height);
    deleteStorage(resident.name, bytes);
    for (const auto& spare : resident.spares) deleteStorage(spare.name, bytes);
}

void GraphicsDevice::deleteStorage(unsigned name, int64_t bytes) {
    // The driver may hand the name out again, to a texture that no unit holds.
    for (auto& bound : state_->bound) {
        if (bound == name) bound = 0;
    }
    glDeleteTextures(1, &name);
    if (bytes >= mappedStorageBytes) state_->storageWent = true;
}

void GraphicsDevice::noteProgramsInUse() {
    auto& state = *state_;
    for (auto& [variant, programs] : state.programs) {
        for (auto& [shader, kept] : programs) kept.used = std::exchange(kept.prepared, false);
    }
    state.notingUse = true;
}

void GraphicsDevice::prepare(const DrawState& state) {
    static const std::string noShader;
    const auto size = bindTarget(nullptr);
    auto& kept = state_->programs[SpriteProgram::variantOf(state)]
                     .try_emplace(state.material ? state.material->shader : noShader, state)
                     .first->second;
    kept.prepared = true;
    if (!kept.program.use(state, size, false)) return;
    Applied applied;
    apply(state, applied);
    const auto& stream = state_->streams[state_->nextStream];
    state_->nextStream = (state_->nextStream + 1) % streamCount;
    const std::array<DeviceVertex, 3> point{};
    glBindVertexArray(stream.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(point), point.data(), GL_STREAM_DRAW);
    glEnable(GL_SCISSOR_TEST);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
}

double GraphicsDevice::takeUploadSeconds() { return std::exchange(state_->uploadSeconds, 0); }

size_t GraphicsDevice::programCount() const {
    size_t count = 0;
    for (const auto& [variant, programs] : state_->programs) count += programs.size();
    return count;
}

void GraphicsDevice::releaseDrawn() {
    auto& state = *state_;
    for (const auto& stream : state.streams) {
        glBindVertexArray(stream.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
    }
    std::vector<Color32>().swap(state.staging);
    // What the gone scene drew with is deleted by the end of the frame.
    state.storageWent = true;
    // The programs that no pass used since the scene changed can go with the driver's code for them, which keeps any
    // that a frame still being drawn uses until it is drawn.
    if (!std::exchange(state.notingUse, false)) return;
    for (auto variant = state.programs.begin(); variant != state.programs.end();) {
        std::erase_if(variant->second, [](const auto& entry) { return !entry.second.used; });
        variant = variant->second.empty() ? state.programs.erase(variant) : std::next(variant);
    }
}

void GraphicsDevice::letGoOfDeleted() {
    auto& state = *state_;
    if (!state.scratch) state.scratch = create<RenderTexture>(scratchSide, scratchSide);
    static const std::string noShader;
    const DrawState plain;
    auto& kept = state.programs[SpriteProgram::variantOf(plain)].try_emplace(noShader, plain).first->second;
    kept.used = true;
    const auto size = bindTarget(state.scratch.get());
    if (!kept.program.use(plain, size, false)) return;
    setBlend(DrawState::Blend::Over);
    const auto& stream = state.streams[state.nextStream];
    state.nextStream = (state.nextStream + 1) % streamCount;
    glBindVertexArray(stream.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
    int layers = scratchLayers;
    for (int attempt = 0; attempt < scratchAttempts; ++attempt, layers *= 2) {
        // Translucent, so that each layer reads what the one before wrote; then one pixel alone.
        std::vector<DeviceVertex> vertices(3 * (layers + 1));
        for (int layer = 0; layer <= layers; ++layer) {
            const float reach = layer < layers ? 2 * size.x : 2;
            vertices[3 * layer + 1].pixel = {reach, 0};
            vertices[3 * layer + 2].pixel = {0, reach};
            for (int corner = 0; corner < 3; ++corner) vertices[3 * layer + corner].color = Color32(0, 0, 0, 64);
        }
        glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(DeviceVertex), vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 3 * layers);
        const GLsync layered = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        for (int round = 0; round < scratchRounds; ++round) {
            glDrawArrays(GL_TRIANGLES, 3 * layers, 3);
            glFlush();
        }
        // Each light round took the next slot only while the drawing threads were still on the layers.
        const bool reached = glClientWaitSync(layered, 0, 0) == GL_TIMEOUT_EXPIRED;
        glDeleteSync(layered);
        if (reached) break;
    }
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
    state.letGo = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void GraphicsDevice::clear(Texture* target, Color color) {
    bindTarget(target);
    const float alpha = target ? color.a : 1;
    glClearColor(color.r * alpha, color.g * alpha, color.b * alpha, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GraphicsDevice::draw(Texture* target, const DrawList& list) {
    if (list.batches.empty()) return;
    const auto size = bindTarget(target);
    auto& stream = state_->streams[state_->nextStream];
    state_->nextStream = (state_->nextStream + 1) % streamCount;
    glBindVertexArray(stream.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, list.vertices.size() * sizeof(DeviceVertex), list.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, list.indices.size() * sizeof(uint32_t), list.indices.data(), GL_STREAM_DRAW);
    glEnable(GL_SCISSOR_TEST);
    Applied applied;
    const SpriteProgram* program = nullptr;
    unsigned variant = ~0u;
    for (const auto& batch : list.batches) {
        const auto& state = batch.state;
        // Most calls differ from the one before in their texture or clip alone.
        const unsigned wanted = SpriteProgram::variantOf(state);
        if (state.material || wanted != std::exchange(variant, wanted)) {
            static const std::string noShader;
            auto& variants = state_->programs[variant];
            auto& kept = variants.try_emplace(state.material ? state.material->shader : noShader, state).first->second;
            kept.used = true;
            program = &kept.program;
        }
        if (!program->use(state, size, std::exchange(applied.program, program) == program)) continue;
        apply(state, applied);
        glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(batch.firstIndex * sizeof(uint32_t)));
    }
    // Sent, the pass's vertices are orphaned: the driver keeps them only while it draws them, so the streams that wait
    // for their turn hold nothing, and the next fill takes new storage without waiting.
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
}

void GraphicsDevice::apply(const DrawState& state, Applied& applied) {
    if (state.mask.texture) bindTexture(*state.mask.texture, SpriteProgram::maskUnit);
    if (state.texture) bindTexture(*state.texture, SpriteProgram::mainUnit);
    if (!applied.isSet || applied.blend != state.blend) setBlend(state.blend);
    if (!applied.isSet || !(applied.clip == state.clip))
        glScissor(state.clip.x, state.clip.y, state.clip.width, state.clip.height);
    applied = {applied.program, true, state.blend, state.clip};
}

Bitmap GraphicsDevice::read(Texture* target, PixelRect area) {
    bindTarget(target);
    Bitmap bitmap(area.width, area.height);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.pixels.data());
    for (auto& pixel : bitmap.pixels) pixel = target ? unpremultiply(pixel) : Color32(pixel.r, pixel.g, pixel.b, 255);
    return bitmap;
}

void GraphicsDevice::present() {
    auto& state = *state_;
    ++state.frame;
    if (state.scaledScreen) {
        bindTarget(nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const auto& shown = state.shown;
        if (shown != PixelRect{0, 0, state.windowWidth, state.windowHeight}) {
            glViewport(0, 0, state.windowWidth, state.windowHeight);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBlitFramebuffer(0, 0, state.screenWidth, state.screenHeight, shown.x, shown.y, shown.x + shown.width,
                          shown.y + shown.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    if (std::exchange(state.storageWent, false)) letGoOfDeleted();
}

void GraphicsDevice::finish() { glFinish(); }

void GraphicsDevice::finishPreviousFrame() {
    auto& state = *state_;
    const GLsync previous = std::exchange(state.lastFrame, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();
    if (!previous) return;
    glClientWaitSync(previous, 0, GL_TIMEOUT_IGNORED);
    glDeleteSync(previous);
}

std::string GraphicsDevice::deviceName() const { return textOf(GL_RENDERER); }

int GraphicsDevice::dedicatedMemoryMegabytes() const {
    // Only two vendors' extensions tell; both answer in kilobytes.
    constexpr GLenum nvidiaDedicated = 0x9047, amdFreeTextureMemory = 0x87FC;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint index = 0; index < extensions; ++index) {
        const std::string_view name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, index));
        GLint kilobytes[4] = {};
        if (name == "GL_NVX_gpu_memory_info") {
            glGetIntegerv(nvidiaDedicated, kilobytes);
        } else if (name == "GL_ATI_meminfo") {
            glGetIntegerv(amdFreeTextureMemory, kilobytes);
        } else {
            continue;
        }
        return kilobytes[0] / 1024;
    }
    return 0;
}
std::string GraphicsDevice::vendorName() const { return textOf(GL_VENDOR); }
std::string GraphicsDevice::versionText() const { return textOf(GL_VERSION); }

} // namespace kestrum
