// The drawing surface on Qt: a widget holding an off-screen back surface that takes the frame
// image and shows it over the widget's area, in a window or over the whole screen.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "present/dxdraw.h"

class TDIB;

/// The drawing surface. Full-screen use covers the whole primary screen with the widget's
/// top-level window (other screens get black windows) and shows the back surface stretched over
/// it; the display mode itself is never changed.
class TDXDraw : public QWidget, public TCustomDXDraw {
    Q_OBJECT

  public:
    explicit TDXDraw(QWidget* parent);
    ~TDXDraw() override;

    void Finalize() override;
    void Initialize() override;
    bool CanPresent() override;
    void ClearSurface(uint32_t color) override;
    void LoadImage(const TDIB& image) override;
    void Present() override;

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
