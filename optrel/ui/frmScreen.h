#pragma once
// "Visual Impairment Simulation": the work image at its natural size from the
// top-left corner, scrollable on a small screen. Moving the mouse sets the gaze
// point (measured from the picture's corner); a double-click runs draw().

#include <QImage>
#include <QWidget>

#include "optrel/core/EffectPipeline.h"

class QScrollArea;

namespace velmora::optrel {

class frmPreProcessing;

class frmScreen : public QWidget {
    Q_OBJECT
public:
    explicit frmScreen(frmPreProcessing& form, QWidget* parent = nullptr);

    // Loads the background picture from the work image file; false when it
    // cannot be read (the previous picture stays).
    bool loadBackground();
    // One double-click: the filters the form switches on, then one field effect,
    // around the gaze point; then the picture is loaded again.
    void draw();

    GazePoint gazePoint() const { return m_gaze; }
    // Sets the gaze point from a pointer position over the picture.
    void setGazeFromPosition(QPointF position);
    // The widget whose coordinates are picture coordinates (mouse moves and
    // double-clicks land here).
    QWidget* pictureArea() const;
    const QImage& picture() const;

private:
    class Canvas;

    frmPreProcessing& m_form;
    QScrollArea* m_scroll = nullptr;
    Canvas* m_canvas = nullptr;
    GazePoint m_gaze;
};

}  // namespace velmora::optrel
