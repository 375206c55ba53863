// A label that reads as a web link and reports a left click.
#pragma once

#include <QLabel>

namespace lorvane {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& text, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace lorvane
