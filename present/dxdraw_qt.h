// The drawing surface on Qt: a widget holding an off-screen back surface that takes the frame
// image and shows it over the widget's area, in a window or over the whole screen.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "present/dxdraw.h"
#include "present/monitor_windows.h"

class QScreen;

class QTimer;
class XcbPresenter;

/// The drawing surface. Full-screen use covers the whole primary screen with the widget's
/// top-level window and shows the back surface over it as the paint plan says; every other
/// screen gets a window of its own that shows the same back surface over that screen, and whose
/// pointer movements count as movements over the surface. While full screen lasts, the windows
/// follow the screens as they come, go and change (see PlanMonitorWindows). The display mode
/// itself is never changed.
class TDXDraw : public QWidget, public TDXDrawControl {
    Q_OBJECT

  public:
    explicit TDXDraw(QWidget* parent);
    ~TDXDraw() override;

    void Initialize() override;
    void Present() override;

    /// The back surface as it stands, as an image over its pixels (null without one); valid
    /// until the surface next changes size or is released.
    const QImage& BackSurface() const;

    /// Called with the widget coordinates of every mouse movement over the surface, or over
    /// another screen's window in full-screen use.
    std::function<void(int x, int y)> OnMouseMove;

    /// Called with the top-level windows that show the surface whenever they change in
    /// full-screen use (the form's window first), and with none when full screen ends.
    std::function<void(const std::vector<QWidget*>& windows)> OnWindowsChanged;

    /// Paints the back surface over the whole of `target` as the paint plan for its size says.
    void PaintOver(QWidget& target) const;
    /// Paints the back surface over the whole of `target` as the paint plan for its size says:
    /// through the X server when it stretches the frame, else stretched here by the same rule.
    void PaintOver(QWidget& target);
    /// Whether the X server stretches the frame (in full-screen use on X11 with MIT-SHM and
    /// RENDER): then the surface's window and every other screen's are painted by the server
    /// alone, never by Qt's backing store.
    bool ServerStretches() const { return presenter_ != nullptr; }
    /// Sets a window up for the way frames are shown: with the server stretching, a native
    /// window that Qt never paints itself.
    void PrepareTarget(QWidget& target) const;
    /// `target` goes away: the server's picture of it is dropped.
    void ForgetTarget(QWidget& target);

    void ClearSurface(uint32_t color) override;
    void LoadImage(const TDIB& image) override;
    /// A mouse movement to `global` (screen coordinates) over another screen's window.
    void MovedOver(QPointF global);

  protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    bool HasForm() const override;
    void ControlSize(int32_t& width, int32_t& height) const override;
    void TakeFullScreen() override;
    void ReleaseFullScreen() override;
    bool FullScreenShown() const override;
    void CreateBackSurface(int32_t width, int32_t height) override;

  private:
    /// A window over a screen other than the primary one, and the area it covers.
    struct OtherScreenWindow {
        MonitorArea Area;
        std::unique_ptr<QWidget> Window;
    };

    void GrabInput();
    /// Places the form's window over the primary screen and one window over every other screen,
    /// keeping, moving, making or destroying them as the screens now stand.
    void FollowScreens();
    /// Has FollowScreens run whenever the screens change, until full screen ends.
    void WatchScreens();
    void WatchScreen(QScreen* screen);
    /// Runs FollowScreens once Qt has taken in the change.
    void FollowScreensSoon();
    void ReportWindows();
    /// In full-screen use on X11: lets the server stretch the frame when it can.
    void UseServerStretch();
    /// The fallback: the back surface stretched by the stretch rule, then painted as it is.
    void PaintHere(QWidget& target, const PaintPlan& plan);

    /// BackSurface's image, made again whenever the pixels have moved.
    mutable QImage backImage_;
    bool autoInitializeTried_ = false;
    /// The server's stretch, when it does it; the frame it holds is stale after a change.
    std::unique_ptr<XcbPresenter> presenter_;
    bool frameSent_ = false;
    /// The fallback's stretched picture, kept from frame to frame.
    QImage stretched_;
    /// In full-screen use, the windows over the screens other than the primary one.
    std::vector<OtherScreenWindow> otherScreens_;
    /// The context of the connections to the screens' signals: there exactly while full screen
    /// is held.
    std::unique_ptr<QObject> screenWatch_;
};

/// When the environment variable VENNORA_DEBUG_FRAME names a file: writes `draw`'s back surface
/// into it (PNG, replaced whole) every 100 ms through `timer`, and says once on stderr who
/// stretches it over the screen, as `serverStretches` tells. For the tests that hold the screen
/// to the stretch rule.
void StartFrameDump(QTimer& timer, const TDXDraw& draw, std::function<bool()> serverStretches);
