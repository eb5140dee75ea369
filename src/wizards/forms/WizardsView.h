#pragma once
// The Configuration Wizards view: the wizards tree (trvWizards) on the left,
// the module summary of the node chosen last on the right. Choosing a node,
// by mouse or keyboard, records its slot in CurrentSlot and shows its
// module; a double click or Enter on a wizard node opens that wizard modally
// (the launcher). One view object belongs to each host; it lives on the
// host's Configuration Wizards page.
#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class ViewHost;

class WizardsView : public QObject {
    Q_OBJECT
public:
    // The view of a host, made on first use.
    static WizardsView& of(ViewHost& host);

    QTreeWidget* tree() const { return trvWizards_; }
    QLabel* zoneName() const { return lblZoneName_; }
    QLabel* zoneType() const { return lblZoneType_; }
    QLabel* zoneVersion() const { return lblZoneVersion_; }

    // Rebuilds the tree from the slot tables (root expanded, nothing else,
    // no node selected). The summary shows the product variant in its name
    // label, or nothing while the view is in front (the switch to the view
    // empties it). In front the tree has the keys, its top node current.
    void LoadViewWizards();

    // A click (or a keyboard choice) on the current node: CurrentSlot and
    // the summary. A click after a right-button press only clears the mark.
    void trvWizards_Click();
    // The launcher: double click or Enter on the current node.
    void trvWizards_DblClick();
    void trvWizards_MouseDown(Qt::MouseButton button);

    // A node by key; null when none.
    QTreeWidgetItem* node(const QString& key) const;

    bool RightButtonDown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WizardsView(ViewHost& host);
    void buildPage();
    void setTexts();
    void clearSummary();
    // After a wizard: the node it was opened from is current and chosen,
    // and has the keys.
    void keysBackTo(const QString& key);

    ViewHost& host_;
    QTreeWidget* trvWizards_ = nullptr;
    QLabel* header1_ = nullptr;
    QLabel* header2_ = nullptr;
    QLabel *lblModuleName_ = nullptr, *lblModuleType_ = nullptr, *lblModuleVersion_ = nullptr;
    QLabel *lblZoneName_ = nullptr, *lblZoneType_ = nullptr, *lblZoneVersion_ = nullptr;
    bool mouseDown_ = false;
};

// Installs the view's loader into the main window's hooks.
void InstallWizardsView();
