// The presenter on xcb: a System V shared memory segment attached to the server (MIT-SHM), a
// 24-bit pixmap the segment is copied into, and RENDER composites of that pixmap over each
// window, one composite per pair of column and row spans of the stretch plan. Requests that may
// fail because a window has gone are sent checked and their errors dropped.
#include "present/xcb_presenter_x11.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t FrameDepth = 24;
constexpr char NearestFilter[] = "nearest";

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

/// Whether the server offers the extension and answers for it.
bool HasExtension(xcb_connection_t* connection, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data != nullptr && data->present != 0;
}

/// Whether the server takes 24-bit images as 32-bit pixels in our byte order, as the frame's
/// pixels are.
bool TakesOurPixels(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool ourOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                          (std::endian::native == std::endian::little);
    if (!ourOrder) {
        return false;
    }
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == FrameDepth) {
            return formats.data->bits_per_pixel == 32;
        }
    }
    return false;
}

/// Sends a request whose error, if any, nobody wants to hear of.
void Quiet(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    xcb_discard_reply(connection, cookie.sequence);
}

/// The parts of a window of `width` x `height` outside `inside`, as rectangles.
/// Up to four rectangles, kept on the stack: the black fill is asked for every frame.
struct Rectangles {
    std::array<xcb_rectangle_t, 4> Items{};
    uint32_t Count = 0;

    void Add(int32_t x, int32_t y, int32_t w, int32_t h) {
        if (w > 0 && h > 0) {
            Items[Count++] = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                              static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
        }
    }
};

Rectangles Around(const SurfaceRect& inside, int32_t width, int32_t height) {
    Rectangles parts;
    const int32_t top = std::max(inside.Top, 0);
    const int32_t bottom = std::min(inside.Top + inside.Height, height);
    parts.Add(0, 0, width, top);
    parts.Add(0, bottom, width, height - bottom);
    parts.Add(0, top, std::max(inside.Left, 0), bottom - top);
    parts.Add(inside.Left + inside.Width, top, width - inside.Left - inside.Width, bottom - top);
    return parts;
}

}  // namespace

// The variable turns server stretching off only when its value is exactly "1"; any other value, or
// none at all, leaves it on.
std::unique_ptr<XcbPresenter> XcbPresenter::Open(xcb_connection_t* connection, uint32_t window) {
    const char* off = std::getenv("VENNORA_NO_SERVER_STRETCH");
    if (connection == nullptr || window == 0 || (off != nullptr && std::strcmp(off, "1") == 0)) {
        return nullptr;
    }
    // These checks run before any server resource is made, so failing one costs nothing. The
    // caller then keeps its own stretch.
    if (!HasExtension(connection, &xcb_shm_id) || !HasExtension(connection, &xcb_render_id) ||
        !TakesOurPixels(connection)) {
        return nullptr;
    }
    // Transforms and filters came with RENDER 0.6.
    const auto version = Owned(xcb_render_query_version_reply(
        connection, xcb_render_query_version(connection, 0, 11), nullptr));
    // The reply carries the server's version, and any major version above 0 passes.
    if (!version || (version->major_version == 0 && version->minor_version < 6)) {
        return nullptr;
    }
    // The window's geometry supplies its root, which MakePixmap uses as the drawable that fixes
    // the pixmap's screen.
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) {
        return nullptr;
    }
    // Made with new because the constructor is private, which std::make_unique could not reach.
    // From here on, an early return destroys the presenter, and its destructor releases whatever
    // has been made by then.
    std::unique_ptr<XcbPresenter> presenter(new XcbPresenter(connection));
    presenter->root_ = geometry->root;

    const auto formats = Owned(xcb_render_query_pict_formats_reply(
        connection, xcb_render_query_pict_formats(connection), nullptr));
    if (!formats) {
        return nullptr;
    }
    const xcb_render_pictforminfo_t* info = xcb_render_query_pict_formats_formats(formats.get());
    for (int i = 0; i < xcb_render_query_pict_formats_formats_length(formats.get()); ++i) {
        const xcb_render_directformat_t& d = info[i].direct;
        if (info[i].type == XCB_RENDER_PICT_TYPE_DIRECT && info[i].depth == FrameDepth &&
            d.red_shift == 16 && d.red_mask == 0xff && d.green_shift == 8 && d.green_mask == 0xff &&
            d.blue_shift == 0 && d.blue_mask == 0xff && d.alpha_mask == 0) {
            presenter->frameFormat_ = info[i].id;
        }
    }
    // Every visual of every screen is mapped to its picture format, so WindowPicture can later
    // find a format for any window by its visual alone.
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats.get());
         screens.rem != 0; xcb_render_pictscreen_next(&screens)) {
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem != 0;
             xcb_render_pictdepth_next(&depths)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data);
                 visuals.rem != 0; xcb_render_pictvisual_next(&visuals)) {
                presenter->visualFormats_[visuals.data->visual] = visuals.data->format;
            }
        }
    }
    // Making the window's picture here checks that its visual has a format, and it also caches the
    // picture for the first Show.
    if (presenter->frameFormat_ == 0 || presenter->WindowPicture(window) == 0) {
        return nullptr;
    }
    // A server that cannot see our memory (another machine's) refuses the segment.
    if (!presenter->MakeSegment(size_t{800} * 600 * 4)) {
        return nullptr;
    }
    return presenter;
}

XcbPresenter::~XcbPresenter() {
    // Waiting for the last fence first means the server has handled every request sent so far
    // before the frees below. The final flush sends those frees, which xcb otherwise only buffers.
    WaitForFence();
    for (const auto& [window, picture] : windowPictures_) {
        Quiet(connection_, xcb_render_free_picture_checked(connection_, picture));
    }
    ReleasePixmap();
    ReleaseSegment();
    xcb_flush(connection_);
}

bool XcbPresenter::MakeSegment(size_t bytes) {
    ReleaseSegment();
    // The segment is private to this process and readable and writable by its owner only; the
    // server reaches it by id.
    segmentId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segmentId_ < 0) {
        return false;
    }
    void* address = shmat(segmentId_, nullptr, 0);
    // shmat reports failure as (void*)-1, not null. The id just made is then removed so the
    // segment does not outlive the process.
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segmentId_, IPC_RMID, nullptr);
        segmentId_ = -1;
        return false;
    }
    segment_ = static_cast<uint8_t*>(address);
    segmentBytes_ = bytes;
    segment_xid_ = xcb_generate_id(connection_);
    // Attached read-only (the final 1), since the server only reads frames from it. The check
    // waits for the answer, and a server that cannot reach this memory answers with an error,
    // which makes Open return null.
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_shm_attach_checked(connection_, segment_xid_, segmentId_, 1));
    // Marked for removal now: it goes once both sides have let go of it, even after a crash.
    shmctl(segmentId_, IPC_RMID, nullptr);
    // The xid is cleared before ReleaseSegment, so no detach is sent for a segment the server
    // never attached; the local mapping is still detached.
    if (error != nullptr) {
        std::free(error);
        segment_xid_ = 0;
        ReleaseSegment();
        return false;
    }
    return true;
}

void XcbPresenter::ReleaseSegment() {
    if (segment_xid_ != 0) {
        // Any error from the detach is dropped.
        Quiet(connection_, xcb_shm_detach_checked(connection_, segment_xid_));
        segment_xid_ = 0;
        // The server must have let go before the memory goes.
        Fence();
        WaitForFence();
    }
    if (segment_ != nullptr) {
        // Because the segment was marked for removal when attached, dropping this mapping may be
        // the last reference, letting the system free it.
        shmdt(segment_);
        segment_ = nullptr;
    }
    segmentId_ = -1;
    // A size of zero makes the next Upload make a new segment for a frame of any size.
    segmentBytes_ = 0;
}

bool XcbPresenter::MakePixmap(int32_t width, int32_t height) {
    ReleasePixmap();
    // None of these requests is checked. The pixmap, its graphics context and its picture are made
    // in one batch and are handled in order once the connection is flushed.
    pixmap_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, FrameDepth, pixmap_, root_, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height));
    pixmapGc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, pixmapGc_, pixmap_, 0, nullptr);
    framePicture_ = xcb_generate_id(connection_);
    xcb_render_create_picture(connection_, framePicture_, pixmap_, frameFormat_, 0, nullptr);
    // The filter belongs to the picture, so it is set once here; Show changes only the transform
    // for each pair of spans.
    xcb_render_set_picture_filter(connection_, framePicture_, sizeof NearestFilter - 1,
                                  NearestFilter, 0, nullptr);
    // These sizes let Upload reuse the pixmap until a frame of another size arrives.
    pixmapWidth_ = width;
    pixmapHeight_ = height;
    return true;
}

void XcbPresenter::ReleasePixmap() {
    if (pixmap_ != 0) {
        // Freed in the reverse order of making, since the picture and the context refer to the
        // pixmap.
        xcb_render_free_picture(connection_, framePicture_);
        xcb_free_gc(connection_, pixmapGc_);
        xcb_free_pixmap(connection_, pixmap_);
        pixmap_ = pixmapGc_ = framePicture_ = 0;
    }
    pixmapWidth_ = pixmapHeight_ = 0;
}

bool XcbPresenter::Upload(const uint32_t* pixels, int32_t width, int32_t height, size_t stride) {
    // Sizes above 32767 do not fit the 16-bit sizes of the put-image and composite requests, and
    // PlanServerSpans takes sizes up to 32767 only.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        return false;
    }
    // The server may still be reading the frame before from the segment.
    WaitForFence();
    // Rows are packed without padding in the segment. Example: a 1366 x 768 frame needs 1366 * 768
    // * 4 = 4,196,352 bytes, more than the first 1,920,000-byte segment, so a larger one is made.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // A segment only grows, and a smaller frame reuses the larger one. When growing fails, sent_
    // is cleared, so Show paints the window black instead of a frame.
    if (bytes > segmentBytes_ && !MakeSegment(bytes)) {
        sent_ = false;
        return false;
    }
    if (width != pixmapWidth_ || height != pixmapHeight_) {
        MakePixmap(width, height);
    }
    // The copy goes row by row because the caller's stride may exceed the width, while the segment
    // holds rows exactly width pixels apart, as the put-image's total width says.
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(segment_ + size_t(y) * size_t(width) * 4, pixels + size_t(y) * stride,
                    size_t(width) * 4);
    }
    // The server copies from the segment into the pixmap only when it handles this request. That
    // is why Fence follows, and why the next Upload waits before overwriting the segment.
    xcb_shm_put_image(connection_, pixmap_, pixmapGc_, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, 0, FrameDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      segment_xid_, 0);
    frameWidth_ = width;
    frameHeight_ = height;
    sent_ = true;
    Fence();
    return true;
}

const std::vector<ServerSpan>& XcbPresenter::Spans(std::vector<ServerSpan>& spans,
                                                   std::pair<int32_t, int32_t>& sizes,
                                                   int32_t source, int32_t target) {
    // Plans are cached per axis and remade only when the source or target size changes, so a
    // steady window size costs no planning per frame.
    if (sizes != std::pair{source, target}) {
        spans = PlanServerSpans(source, target);
        sizes = {source, target};
    }
    return spans;
}

bool XcbPresenter::Show(uint32_t window, const PaintPlan& plan, int32_t windowWidth,
                        int32_t windowHeight) {
    const uint32_t picture = WindowPicture(window);
    if (picture == 0) {
        return false;
    }
    // With no frame sent, or an empty or oversized target, the whole window is painted black
    // instead of a picture.
    const bool drawPicture = plan.DrawPicture && sent_ && plan.Target.Width > 0 &&
                             plan.Target.Height > 0 && plan.Target.Width <= 32767 &&
                             plan.Target.Height <= 32767;
    // RENDER colour channels are 16-bit, so an alpha of 0xffff makes the black opaque.
    const xcb_render_color_t black{0, 0, 0, 0xffff};
    // When the picture is drawn, only the bands around Target are filled, so no pixel is painted
    // twice.
    if (plan.FillBlack || !drawPicture) {
        Rectangles parts;
        if (drawPicture) {
            parts = Around(plan.Target, windowWidth, windowHeight);
        } else {
            parts.Add(0, 0, windowWidth, windowHeight);
        }
        if (parts.Count > 0) {
            Quiet(connection_,
                  xcb_render_fill_rectangles_checked(connection_, XCB_RENDER_PICT_OP_SRC, picture,
                                                     black, parts.Count, parts.Items.data()));
        }
    }
    if (drawPicture) {
        const SurfaceRect& t = plan.Target;
        const std::vector<ServerSpan>& columns =
            Spans(columns_, columnSizes_, frameWidth_, t.Width);
        const std::vector<ServerSpan>& rows = Spans(rows_, rowSizes_, frameHeight_, t.Height);
        // Each pair of a row span and a column span gets its own transform, mapping x to Scale * x
        // + Offset and y likewise, with no rotation. The destination is moved by the spans'
        // starts, so target pixel Start + u is source coordinate u, which ServerSpan's formula
        // measures from. A plan of 2 row spans and 3 column spans sends six composites.
        for (const ServerSpan& row : rows) {
            for (const ServerSpan& column : columns) {
                const xcb_render_transform_t transform{
                    column.Scale, 0, column.Offset, 0, row.Scale, row.Offset, 0, 0, 1 << 16};
                // The picture carries one transform at a time, and requests are handled in order,
                // so each composite uses the transform sent just before it.
                xcb_render_set_picture_transform(connection_, framePicture_, transform);
                Quiet(connection_,
                      xcb_render_composite_checked(
                          connection_, XCB_RENDER_PICT_OP_SRC, framePicture_, XCB_NONE, picture, 0,
                          0, 0, 0, static_cast<int16_t>(t.Left + column.Start),
                          static_cast<int16_t>(t.Top + row.Start),
                          static_cast<uint16_t>(column.Length), static_cast<uint16_t>(row.Length)));
            }
        }
    }
    // This fence replaces Upload's; being later, its reply also shows the put-image has been
    // handled, so the next Upload waits on it.
    Fence();
    return true;
}

void XcbPresenter::Forget(uint32_t window) {
    const auto found = windowPictures_.find(window);
    if (found != windowPictures_.end()) {
        // The free is sent quietly and flushed at once, so it reaches the server even if no frame
        // follows.
        Quiet(connection_, xcb_render_free_picture_checked(connection_, found->second));
        windowPictures_.erase(found);
        xcb_flush(connection_);
    }
}

uint32_t XcbPresenter::WindowPicture(uint32_t window) {
    const auto found = windowPictures_.find(window);
    if (found != windowPictures_.end()) {
        return found->second;
    }
    // Any error reply, such as one for a window that has gone, is freed here rather than left for
    // the event loop; free on null does nothing.
    xcb_generic_error_t* error = nullptr;
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), &error));
    std::free(error);
    if (!attributes) {
        return 0;
    }
    const auto format = visualFormats_.find(attributes->visual);
    if (format == visualFormats_.end()) {
        return 0;
    }
    const uint32_t picture = xcb_generate_id(connection_);
    // The check waits for the answer, so a failure leaves no cache entry and a later call tries
    // again.
    error = xcb_request_check(
        connection_, xcb_render_create_picture_checked(connection_, picture, window, format->second,
                                                       0, nullptr));
    if (error != nullptr) {
        std::free(error);
        return 0;
    }
    windowPictures_[window] = picture;
    return picture;
}

void XcbPresenter::Fence() {
    // GetInputFocus serves only as a request with a reply. Since the server answers in order, its
    // reply means everything sent before it has been handled. Only one fence is kept, and an older
    // pending one is discarded because the newer one covers it.
    if (fencePending_) {
        xcb_discard_reply(connection_, fence_);
    }
    fence_ = xcb_get_input_focus(connection_).sequence;
    fencePending_ = true;
    // Flushed so the server sees the requests now rather than at some later flush.
    xcb_flush(connection_);
}

void XcbPresenter::WaitForFence() {
    // Blocks until the reply arrives. A null reply is freed harmlessly, and the pending mark is
    // still cleared.
    if (fencePending_) {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{fence_}, nullptr));
        fencePending_ = false;
    }
}
