#pragma once
// The progress dialog with Cancel shown while a long sound or a batch runs.

#include <memory>

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "audrin/ui/AudrinServices.h"

class QProgressDialog;

namespace velmora::audrin {

class QtProgress : public ProgressService {
public:
    explicit QtProgress(QWidget* parent = nullptr);
    ~QtProgress() override;

    void start(const std::string& label) override;
    bool update(double fraction, const std::string& label) override;
    void finish() override;

private:
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_lastValue = -1;
    QElapsedTimer m_clock;
};

}  // namespace velmora::audrin
