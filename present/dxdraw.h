// The drawing surface as the forms and the frame handler use it: its options, display mode and
// surface size, and the calls of a frame. Each toolkit provides the surface itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

class TDIB;

/// The surface's options; only some have an effect here (see TDXDraw).
enum TDXDrawOption {
    doFullScreen,
    doNoWindowChange,
    doAllowReboot,
    doWaitVBlank,
    doAllowPalette256,
    doSystemMemory,
    doStretch,
    doCenter,
    doFlip,
    do3D,
    doDirectX7Mode,
    doRetainedMode,
    doHardware,
    doSelectDriver,
    doZBuffer
};

/// A set of TDXDrawOption values.
class TDXDrawOptions {
  public:
    bool Contains(TDXDrawOption option) const { return (bits_ >> option) & 1u; }
    void Include(TDXDrawOption option) { bits_ |= 1u << option; }
    void Exclude(TDXDrawOption option) { bits_ &= ~(1u << option); }

  private:
    uint32_t bits_ = 0;
};

/// The display mode asked for in full-screen use.
struct TDXDrawDisplay {
    int32_t Width = 640;
    int32_t Height = 480;

    int32_t BitCount() const { return bitCount_; }
    /// Throws "It should be either of 8 or 16 or 24 or 32" for any other value.
    void SetBitCount(int32_t bitCount);

  private:
    int32_t bitCount_ = 16;
};

/// The back surface of every toolkit's control: 0xFFRRGGBB pixels, top row first, rows without
/// padding (Qt's 32-bit RGB image and a Windows 32-bit DIB, which ignores the top byte, show
/// them as they are).
class TBackSurface {
  public:
    /// Makes it black at `width` x `height`, at least 1 x 1. Throws CannotBeMade("Surface")
    /// when the pixels cannot be had or would take more than MaxBytes.
    void Create(int32_t width, int32_t height);
    void Release();
    bool Empty() const { return pixels_.empty(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const uint32_t* Pixels() const { return pixels_.data(); }
    /// Fills every pixel with `color` (0x00RRGGBB).
    void Fill(uint32_t color);
    /// Takes the image's size and pixels. An empty image leaves it 1 x 1 and black, so the
    /// frame shows black; releasing it instead would leave the control unable to present for
    /// good, and the saver would take every key for a lost surface.
    void Load(const TDIB& image);

    /// The largest surface made: as large as the largest frame image's store.
    static constexpr size_t MaxBytes = size_t{1} << 30;

  private:
    std::vector<uint32_t> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

/// A rectangle in a control's client area.
struct SurfaceRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const SurfaceRect&) const = default;
};

/// Where a back surface of `backWidth` x `backHeight` is shown in a client area of
/// `clientWidth` x `clientHeight`: stretched over all of it with doStretch, else at its own
/// size at the top left corner, or centred with doCenter.
SurfaceRect TargetRect(const TDXDrawOptions& options, int32_t backWidth, int32_t backHeight,
                       int32_t clientWidth, int32_t clientHeight);

/// How a control paints its client area: black first where the picture leaves some of it
/// uncovered (all of it when there is nothing to draw), then the back surface stretched over
/// Target with nearest-neighbour sampling.
struct PaintPlan {
    bool FillBlack = true;
    bool DrawPicture = false;
    SurfaceRect Target;
};

/// The drawing surface. Each toolkit derives the control that shows it (TDXDraw).
class TCustomDXDraw {
  public:
    TCustomDXDraw() = default;
    virtual ~TCustomDXDraw() = default;
    TCustomDXDraw(const TCustomDXDraw&) = delete;
    TCustomDXDraw& operator=(const TCustomDXDraw&) = delete;

    TDXDrawOptions Options;
    TDXDrawDisplay Display;
    int32_t SurfaceWidth = 0;
    int32_t SurfaceHeight = 0;
    /// Initialize (and a resize) sets the surface size to the control's size.
    bool AutoSize = true;
    /// The control initialises itself when first shown, unless already initialised.
    bool AutoInitialize = true;

    /// Releases the back surface and gives up full-screen use. Does nothing when not initialised.
    virtual void Finalize() = 0;
    /// Takes the display (full screen with doFullScreen) and creates a black back surface.
    /// Throws "Form not found" or "%s cannot be made".
    virtual void Initialize() = 0;
    /// Whether a frame can be shown now.
    virtual bool CanPresent() = 0;
    /// Fills the whole back surface with `color` (0x00RRGGBB).
    virtual void ClearSurface(uint32_t color) = 0;
    /// Gives the back surface the image's size and pixels; an empty image leaves it 1 x 1 and
    /// black, so the frame shows black and the surface stays able to present.
    virtual void LoadImage(const TDIB& image) = 0;
    /// Shows the back surface over the control's area (stretched with doStretch).
    virtual void Present() = 0;
};

/// The surface a toolkit's control shows: the order of the steps that start and stop it and the
/// rules around them, the same on every toolkit. A toolkit supplies the steps themselves.
class TDXDrawControl : public TCustomDXDraw {
  public:
    /// Gives up full-screen use and releases the back surface, marked busy meanwhile.
    void Finalize() override;
    /// Finalizes, then, marked busy: the form check, the display-mode check, full screen with
    /// doFullScreen, the automatic size and a black back surface. A failure after full screen
    /// was taken gives the screen back.
    void Initialize() override;
    /// Initialised, not busy, a back surface, and in full-screen use the form still shown.
    bool CanPresent() override;
    void ClearSurface(uint32_t color) override;
    void LoadImage(const TDIB& image) override;

    bool Initialized() const { return initialized_; }
    /// The back surface as it stands (for tests and repaints).
    const TBackSurface& Surface() const { return backSurface_; }
    /// How a client area of `clientWidth` x `clientHeight` is painted now.
    PaintPlan PlanPaint(int32_t clientWidth, int32_t clientHeight) const;

  protected:
    /// Whether the back surface can be drawn now (initialised, not busy, a surface there).
    bool CanDraw() const { return initialized_ && !busy_ && HasBackSurface(); }
    bool Busy() const { return busy_; }
    bool FullScreen() const { return fullScreen_; }
    /// The control took a new size: with AutoSize and outside full screen the surface follows.
    void ControlResized(int32_t controlWidth, int32_t controlHeight);

    /// Whether the control sits on a form; Initialize throws "Form not found" otherwise.
    virtual bool HasForm() const = 0;
    /// The control's client size in pixels.
    virtual void ControlSize(int32_t& width, int32_t& height) const = 0;
    /// Makes the control's form cover the primary screen above every other window.
    virtual void TakeFullScreen() = 0;
    /// Gives the screen back after TakeFullScreen.
    virtual void ReleaseFullScreen() = 0;
    /// Whether the form taken for full screen is still shown.
    virtual bool FullScreenShown() const = 0;
    /// Makes a black back surface of at least 1 x 1. Throws CannotBeMade.
    virtual void CreateBackSurface(int32_t width, int32_t height);
    virtual void ReleaseBackSurface();
    virtual bool HasBackSurface() const;

  private:
    /// Marks the surface busy for the life of the mark, so CanPresent and Present refuse.
    class BusyMark {
      public:
        explicit BusyMark(bool& busy) : busy_(busy) { busy_ = true; }
        ~BusyMark() { busy_ = false; }
        BusyMark(const BusyMark&) = delete;
        BusyMark& operator=(const BusyMark&) = delete;

      private:
        bool& busy_;
    };

    /// Initialize's first rule: full-screen use needs a display mode of some size. Throws
    /// "Display mode cannot be changed (<w>x<h> <bits>bit)".
    void CheckDisplayMode() const;
    /// Initialize's size rule with AutoSize: full screen stands in for the display mode, so the
    /// surface has the mode's size (and is stretched over the screen); in a window it has the
    /// control's size.
    void SizeSurfaceAutomatically(int32_t controlWidth, int32_t controlHeight);
    void LeaveFullScreen();

    TBackSurface backSurface_;
    bool initialized_ = false;
    bool busy_ = false;
    bool fullScreen_ = false;
};

/// The error of a surface that cannot be created: "<what> cannot be made".
std::runtime_error CannotBeMade(const char* what);
