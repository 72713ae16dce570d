#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// The About box: at most one, modeless, owned by no window. It deletes itself when closed.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    // Creates the box unless it exists, shows it modeless and brings it to the front.
    static frmAbout *showAbout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    frmAbout();

    [[nodiscard]] QPoint twipsPoint(int x, int y) const;
    QLabel *addLabel(const QString &name, const QString &text, const QRect &twips);
    void createIcon();
    void createLabels();
    void createButton();
    void cmdOK_Click();

    QPushButton *cmdOK = nullptr; // non-owning: the box owns its controls

    static QPointer<frmAbout> s_current;
};
