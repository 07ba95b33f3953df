#pragma once

#include <QTimer>
#include <QWidget>

namespace nbr {

// A small indeterminate progress indicator: a turning arc.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int diameter = 14, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace nbr
