// The host's window through our own X connection: Query with XGetWindowAttributes, Put with
// XPutImage, both followed by XSync so that errors about a vanished window arrive (and are kept
// quiet) before the call returns, and so that frames never queue up in the server.
#include "run/host_window_x11.h"

#include <bit>
#include <cstdint>
#include <cstdio>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names, so it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int IgnoreXError(Display*, XErrorEvent*) {
    // Returning 0 makes Xlib ignore the error instead of exiting.
    return 0;
}

/// Keeps X errors quiet from construction until every request made meanwhile has been answered.
class QuietErrors {
  public:
    explicit QuietErrors(Display* display)
        : display_(display), previous_(XSetErrorHandler(&IgnoreXError)) {}
    // The sync waits for replies to every request made in the scope, so their errors reach
    // IgnoreXError before the previous handler is put back.
    ~QuietErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    Display* display_;
    XErrorHandler previous_;
};

/// Bits per pixel of the server's image format for `depth` (0 when it has none).
int BitsPerPixel(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    // The last format with a matching depth wins. With no match, 0 is returned.
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) {
            bits = formats[i].bits_per_pixel;
        }
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    return bits;
}

/// An 8-bit channel value placed into `mask`'s bits.
unsigned long Channel(uint32_t value, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    // Example: a 5-bit red mask 0xf800 gives shift 11 and bits 5, so 0xff >> 3 = 0x1f, and
    // shifting left by 11 gives 0xf800. A mask of more than 8 bits shifts the value left instead.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long scaled = bits <= 8 ? value >> (8 - bits) : value << (bits - 8);
    return (scaled << shift) & mask;
}

}  // namespace

std::unique_ptr<X11HostSurface> X11HostSurface::Open(uint32_t window, std::string& problem) {
    // Once display_ is set, each early return below destroys the surface, and its destructor
    // closes the display.
    std::unique_ptr<X11HostSurface> surface(new X11HostSurface());
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        problem = "cannot open the X display";
        return nullptr;
    }
    surface->display_ = display;
    surface->window_ = window != 0 ? window : DefaultRootWindow(display);
    XWindowAttributes attributes{};
    Status status = 0;
    {
        // The quiet scope ends before status is read, so an error for a bad id is already answered
        // and swallowed by then.
        QuietErrors quiet(display);
        status = XGetWindowAttributes(display, surface->window_, &attributes);
    }
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", surface->window_);
    if (status == 0 || attributes.c_class != InputOutput) {
        problem = std::string("there is no window ") + id + " to draw into";
        return nullptr;
    }
    const Visual* visual = attributes.visual;
    // Only these two classes have the red, green and blue masks that Channel packs into.
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        problem = std::string("window ") + id + " has no true-colour visual";
        return nullptr;
    }
    surface->visual_ = attributes.visual;
    surface->depth_ = attributes.depth;
    surface->bitsPerPixel_ = BitsPerPixel(display, attributes.depth);
    surface->redMask_ = visual->red_mask;
    surface->greenMask_ = visual->green_mask;
    surface->blueMask_ = visual->blue_mask;
    // A 32-bit RGB picture is 0xffRRGGBB in host order: as it stands for the usual visuals.
    surface->nativeFormat_ = surface->bitsPerPixel_ == 32 && visual->red_mask == 0xff0000 &&
                             visual->green_mask == 0xff00 && visual->blue_mask == 0xff &&
                             ImageByteOrder(display) == LSBFirst &&
                             std::endian::native == std::endian::little;
    {
        QuietErrors quiet(display);
        surface->gc_ = XCreateGC(display, surface->window_, 0, nullptr);
    }
    return surface;
}

X11HostSurface::~X11HostSurface() {
    if (display_ != nullptr) {
        if (gc_ != nullptr) {
            XFreeGC(display_, gc_);
        }
        XCloseDisplay(display_);
    }
}

HostWindowState X11HostSurface::Query() {
    XWindowAttributes attributes{};
    Status status = 0;
    {
        QuietErrors quiet(display_);
        status = XGetWindowAttributes(display_, window_, &attributes);
    }
    // A status of 0 gives the default state, Exists false, which makes the saver end.
    if (status == 0) {
        return {};
    }
    // IsViewable means the window and all its ancestors are mapped.
    return HostWindowState{true, attributes.map_state == IsViewable, attributes.width,
                           attributes.height};
}

void X11HostSurface::Put(const QImage& picture) {
    // Other formats are dropped without a message.
    if (picture.format() != QImage::Format_RGB32 || picture.isNull()) {
        return;
    }
    if (!nativeFormat_) {
        PutConverted(picture);
        return;
    }
    // This XImage points at the picture's own pixels. It lives on the stack, so no XDestroyImage
    // is needed.
    XImage image{};
    image.width = picture.width();
    image.height = picture.height();
    image.format = ZPixmap;
    image.data = const_cast<char*>(reinterpret_cast<const char*>(picture.constBits()));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = BitmapBitOrder(display_);
    image.bitmap_pad = 32;
    image.depth = depth_;
    image.bytes_per_line = static_cast<int>(picture.bytesPerLine());
    image.bits_per_pixel = 32;
    image.red_mask = redMask_;
    image.green_mask = greenMask_;
    image.blue_mask = blueMask_;
    // XInitImage checks the fields and fills in the image's function pointers; 0 means it refused
    // them.
    if (XInitImage(&image) == 0) {
        return;
    }
    // The sync when `quiet` goes out of scope waits for the server to take the frame, so frames do
    // not queue up and errors about a vanished window stay quiet.
    QuietErrors quiet(display_);
    XPutImage(display_, window_, gc_, &image, 0, 0, 0, 0, static_cast<unsigned>(image.width),
              static_cast<unsigned>(image.height));
}

void X11HostSurface::PutConverted(const QImage& picture) {
    // With a null data pointer and bytes_per_line 0, XCreateImage works out the row length for the
    // server's format at the depth and 32-bit pad given.
    XImage* image = XCreateImage(
        display_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
        static_cast<unsigned>(picture.width()), static_cast<unsigned>(picture.height()), 32, 0);
    if (image == nullptr) {
        return;
    }
    const size_t size = size_t(image->bytes_per_line) * size_t(image->height);
    // The buffer only grows and is reused, so a steady host size allocates once.
    if (convertedSize_ < size) {
        converted_ = std::make_unique<char[]>(size);
        convertedSize_ = size;
    }
    image->data = converted_.get();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // XPutPixel packs each channel through the window's masks, so any true-colour layout
            // and byte order works, at the cost of a call per pixel.
            XPutPixel(image, x, y,
                      Channel(qRed(row[x]), redMask_) | Channel(qGreen(row[x]), greenMask_) |
                          Channel(qBlue(row[x]), blueMask_));
        }
    }
    {
        QuietErrors quiet(display_);
        XPutImage(display_, window_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(image->width),
                  static_cast<unsigned>(image->height));
    }
    // Clearing data keeps XDestroyImage from freeing converted_, which still owns the buffer.
    image->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(image);
}
