// The drawing surface as the forms and the frame handler use it: its options, display mode and
// surface size, and the calls of a frame. Each toolkit provides the surface itself.
#pragma once

#include <cstdint>
#include <stdexcept>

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

    bool Initialized() const { return initialized_; }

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
    virtual void CreateBackSurface(int32_t width, int32_t height) = 0;
    virtual void ReleaseBackSurface() = 0;
    virtual bool HasBackSurface() const = 0;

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

    bool initialized_ = false;
    bool busy_ = false;
    bool fullScreen_ = false;
};

/// The error of a surface that cannot be created: "<what> cannot be made".
std::runtime_error CannotBeMade(const char* what);
