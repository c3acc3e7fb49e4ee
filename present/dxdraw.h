// The drawing surface: a widget holding an off-screen back surface that takes the frame image
// and shows it over the widget's area, in a window or over the whole screen.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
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

/// The drawing surface. Full-screen use covers the whole primary screen with the widget's
/// top-level window (other screens get black windows) and shows the back surface stretched over
/// it; the display mode itself is never changed.
class TDXDraw : public QWidget {
    Q_OBJECT

  public:
    explicit TDXDraw(QWidget* parent);
    ~TDXDraw() override;

    TDXDrawOptions Options;
    TDXDrawDisplay Display;
    int32_t SurfaceWidth = 0;
    int32_t SurfaceHeight = 0;
    /// Initialize (and a resize) sets the surface size to the widget's size.
    bool AutoSize = true;
    /// The widget initialises itself when first shown, unless already initialised.
    bool AutoInitialize = true;

    /// Releases the back surface and gives up full-screen use. Does nothing when not initialised.
    void Finalize();
    /// Takes the display (full screen with doFullScreen) and creates a black back surface.
    /// Throws "Form not found" or "%s cannot be made".
    void Initialize();
    /// Whether a frame can be shown now.
    bool CanPresent();
    /// Fills the whole back surface with `color` (0x00RRGGBB).
    void ClearSurface(uint32_t color);
    /// Gives the back surface the image's size and pixels; an empty image leaves it 1 x 1 and
    /// black, so the frame shows black and the surface stays able to present.
    void LoadImage(const TDIB& image);
    /// Shows the back surface over the widget's area (stretched with doStretch).
    void Present();

    bool Initialized() const { return initialized_; }
    /// The back surface as it stands (for tests and repaints).
    const QImage& BackSurface() const { return backSurface_; }

    /// Called with the widget coordinates of every mouse movement over the surface.
    std::function<void(int x, int y)> OnMouseMove;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void TakeFullScreen();
    void ReleaseFullScreen();
    void GrabInput();
    void CreateBackSurface(int32_t width, int32_t height);
    QRect TargetRect() const;

    QImage backSurface_;
    bool initialized_ = false;
    bool busy_ = false;
    bool fullScreen_ = false;
    bool autoInitializeTried_ = false;
    std::vector<QWidget*> blackScreens_;
};
