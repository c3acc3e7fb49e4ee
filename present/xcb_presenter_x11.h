// Frames shown by the X server itself: each frame goes to the server at its own size through
// MIT-SHM into a pixmap, and RENDER stretches it over the windows (nearest filter), so the
// program's work does not grow with the screen and a real server scales on the graphics card.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "present/dxdraw.h"
#include "present/stretch.h"

struct xcb_connection_t;

/// Shows frames through MIT-SHM and RENDER on an existing connection (Qt's). Where the server
/// lacks either extension (a remote display, whose server cannot see our memory), Open gives
/// null and the caller keeps its own stretch.
class XcbPresenter {
  public:
    /// A presenter for frames shown in `window`'s screen, when the server offers MIT-SHM,
    /// RENDER 0.6 (transforms and filters), a 24-bit image format of 32 bits a pixel in our
    /// byte order and a picture format for the window's visual; else null. The environment
    /// variable VENNORA_NO_SERVER_STRETCH=1 also gives null.
    static std::unique_ptr<XcbPresenter> Open(xcb_connection_t* connection, uint32_t window);
    ~XcbPresenter();
    XcbPresenter(const XcbPresenter&) = delete;
    XcbPresenter& operator=(const XcbPresenter&) = delete;

    /// Sends a frame of 0x??RRGGBB pixels, `width` x `height`, rows `stride` pixels apart,
    /// into the server's pixmap. Waits first until the server has read the frame before. False
    /// when the shared memory cannot be had (the frame is not sent).
    bool Upload(const uint32_t* pixels, int32_t width, int32_t height, size_t stride);
    /// Paints `window` (`windowWidth` x `windowHeight` pixels) as the plan says: black where
    /// asked, then the last frame sent stretched over Target by the stretch rule. False when
    /// nothing was sent yet or the window cannot take a picture; errors about a window that has
    /// gone are kept quiet.
    bool Show(uint32_t window, const PaintPlan& plan, int32_t windowWidth, int32_t windowHeight);
    /// Drops what the presenter holds for `window` (it is going away).
    void Forget(uint32_t window);

  private:
    explicit XcbPresenter(xcb_connection_t* connection) : connection_(connection) {}
    bool MakeSegment(size_t bytes);
    void ReleaseSegment();
    bool MakePixmap(int32_t width, int32_t height);
    void ReleasePixmap();
    /// The window's picture, made on first use; 0 when it cannot be made.
    uint32_t WindowPicture(uint32_t window);
    /// Asks for a reply after everything sent so far; Upload waits for it.
    void Fence();
    void WaitForFence();
    const std::vector<ServerSpan>& Spans(std::vector<ServerSpan>& spans,
                                         std::pair<int32_t, int32_t>& sizes, int32_t source,
                                         int32_t target);

    xcb_connection_t* connection_;
    uint32_t root_ = 0;
    /// Picture format of a 24-bit frame (x8r8g8b8), and the visuals' formats.
    uint32_t frameFormat_ = 0;
    std::map<uint32_t, uint32_t> visualFormats_;
    std::map<uint32_t, uint32_t> windowPictures_;

    int segmentId_ = -1;
    uint8_t* segment_ = nullptr;
    size_t segmentBytes_ = 0;
    uint32_t segment_xid_ = 0;

    uint32_t pixmap_ = 0;
    uint32_t pixmapGc_ = 0;
    uint32_t framePicture_ = 0;
    int32_t pixmapWidth_ = 0;
    int32_t pixmapHeight_ = 0;
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
    bool sent_ = false;

    bool fencePending_ = false;
    unsigned int fence_ = 0;

    /// The spans of the last sizes asked for, per axis (source size, target size).
    std::vector<ServerSpan> columns_;
    std::pair<int32_t, int32_t> columnSizes_{0, 0};
    std::vector<ServerSpan> rows_;
    std::pair<int32_t, int32_t> rowSizes_{0, 0};
};
