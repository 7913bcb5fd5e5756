#pragma once
// The version dialog: the product's name, picture, version and credit lines on a raised
// panel, and an OK button. The controls sit at places computed on creation (FormCreate), so the
// picture panel is 245 × 95 at the same spot of the panel whatever the fonts.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace qm {

class TAboutForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // The version shown after "Version.".
    void setVersion(const QString& version);

    static constexpr int ImagePanelWidth = 245;
    static constexpr int ImagePanelHeight = 95;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // Centres `widget` horizontally in its parent's width.
    static void centreHorizontally(QWidget* widget);

    QFrame* Panel1 = nullptr;
    QLabel* TitleLable = nullptr;
    QFrame* ImagePanel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* CreditLines[3] = {};
    QPushButton* Button1 = nullptr;
};

} // namespace qm
