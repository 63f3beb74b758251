#pragma once

#include <QWidget>

// The banner behind the About box: the product's name and its slogan over a
// bell, drawn at any size.
class AboutBanner : public QWidget
{
    Q_OBJECT
public:
    explicit AboutBanner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
