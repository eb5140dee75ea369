#pragma once
// The Expert View page: the tree of fitted modules, classes and instances
// (trvExpert) beside the parameter grid (MSFlexExpertData, a table view over
// ExpertGridModel), the text editor (txtValue) and the list editor
// (cboValue) laid over a value cell, and the alarm and IP dialogs. Every
// accepted value goes through the value-edit path; while Work Online is
// checked it is written to the device first, with the progress window.
//
// One view object belongs to each host (a child of the host's expert page).
#include "expert/ExpertEditing.h"
#include "expert/ExpertGrid.h"
#include "editing/ValueEdit.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QComboBox;
class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class ViewHost;
class frmWonlineDload;

class ExpertView : public QObject {
    Q_OBJECT
public:
    static ExpertView& of(ViewHost& host);

    // Rebuilds the tree, empties and hides the grid. In front (the switch to
    // the view) the keys go to the tree, on the node that was current where
    // the rebuilt tree still has it (the same module in its slot), else on
    // the top node, and the grid shows that node.
    void LoadViewExpert();
    // The grid of the selected node (an instance or a class); also the
    // refill after an edit and before a save. The top node and an empty
    // slot have no grid: none is shown.
    void trvExpert_Click();
    // Settings > Show all: the raw-value column shown or hidden.
    void mnuShowAll_Click();

    // The grid's mouse: a right press makes the next click do nothing; a
    // left click on a writable value cell (column 2) opens its editor; on a
    // read-only row the status bar says so. The keyboard: an arrow key or a
    // typed letter in the tree shows the node it moves to, Return shows it
    // again; F2, Return or Space in the grid opens the current row's value
    // editor, and a typed character opens it with that character typed; F4
    // or Alt+Down on a list row opens its editor with the list shown; in an
    // open editor Return stores into the editor's own row, Tab and Down
    // (Shift+Tab and Up) store and go on to the next (previous) row that has
    // an editor, past read-only rows, Esc leaves the value, and the grid has
    // the keys again. A value one of those keys cannot store stays in its
    // editor, with the box every command gives, and the keys stay there.
    // F6 (or Shift+F6) switches the keys between the tree and the grid: from
    // the grid or an open editor (its value stored first, as Tab does) to the
    // tree's current node, which is the node the grid shows; from the tree to
    // the grid's current cell when a grid is shown.
    void MSFlexExpertData_MouseDown(Qt::MouseButton button);
    void MSFlexExpertData_Click(int row, int column);

    // The text editor's commit when it loses the focus to another control
    // of the window: the editor closes, a refusal named in the status bar.
    void txtValue_LostFocus();
    // The list editor: a pick (by mouse or key) is stored at once; Enter or
    // leaving it with a changed entry stores it too; Esc closes it without a
    // change. cboValue_Commit is false when the store was refused.
    bool cboValue_Commit();
    // True when closed; keepOnRefusal: a refused store leaves the editor open
    // on the picked entry, with the refusal's box, and gives false.
    bool closeListEditor(bool commitChange, bool keepOnRefusal = false);
    // Closes open editors as leaving the page does (an open text edit is
    // committed, a list editor with a changed entry too).
    void closeEditors();
    // What every command of the window does first: the open editor's value
    // (typed text or picked entry) is stored and the editor closed, the keys
    // on the grid's current cell; or refused with a box naming the row and
    // why, the editor left open on it: false, and the command does nothing.
    // True with no editor open.
    bool finishEdit();
    bool editorOpen() const;

    // How a modal dialog is run (tests replace it); returns its result.
    std::function<int(QDialog*)> execDialog;

    // Controls, for the host and tests.
    QTreeWidget* tree() const { return trvExpert_; }
    QTableView* grid() const { return grid_; }
    ExpertGridModel* model() const { return model_; }
    QLineEdit* textEditor() const { return txtValue_; }
    QComboBox* listEditor() const { return cboValue_; }
    frmWonlineDload* progressWindow() const;
    QTreeWidgetItem* node(const QString& key) const;
    // Selects a node as a click does (without running the click).
    void selectNode(const QString& key);

    ExpertEditorState state;
    bool ValueEdited = false;
    bool ValueCommitBusy = false;
    int SelectedValueRow = 0; // grid row + 1; 0 none
    int TextEditRow = 0;      // grid row + 1 of an open text editor; 0 none
    QString PresentParameterID;

protected:
    // Hands each watched widget's events to its own handler below.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The events of each widget the view watches (true: used up, the widget
    // does not see it).
    bool treeEvent(QEvent* event);
    bool treeViewportEvent(QEvent* event);
    bool gridEvent(QEvent* event);
    bool gridViewportEvent(QEvent* event);
    bool textEditorEvent(QEvent* event);
    bool listEditorEvent(QEvent* event);
    // A key that reaches a closed editor (the window handing it the focus
    // back): the grid's.
    bool keyOfClosedEditor(QWidget* editor, QEvent* event);
    // The keys that leave an open editor, the same in both: Tab and
    // Shift+Tab, Up and Down (in the text editor; the list's own in the list
    // editor) on to another row, F6 to the tree. True when `key` was one.
    bool leavingKey(QWidget* editor, const QKeyEvent* key);
    // The pane key from the grid or an open editor: the open edit stored,
    // then the keys on the tree's current node.
    void keysToTree();

    explicit ExpertView(ViewHost& host);
    void buildPage();
    void layoutColumns();
    bool online() const;
    ValueEditContext editContext(qint16 slot);
    bool writeOnline(qint16 slot, const DeviceWrite& write);
    qint16 rowSlot(int row) const;
    // The editor of the cell, when it has one (a click's work after the
    // right-press rule).
    void openCell(int row, int column);
    void placeOver(QWidget* editor, int row);
    void openTextEditor(int row);
    // The text editor's store; keepOnRefusal as for closeListEditor.
    bool commitTextEditor(bool keepOnRefusal);
    // Closes an editor's widget. The keys it held go to the grid's current
    // cell first: a hidden editor keeps no keys, and the grid does not step
    // its current cell on as it does when a child holding the focus hides.
    void putAway(QWidget* editor);
    // The box of a refused finish, the focus back in the open editor.
    void refuseInEditor(int row, QWidget* editor);
    // Tab, Shift+Tab, Up, Down in an editor: finish the edit, then the next
    // row `step` way, or with `toEditor` the next that opens an editor (a
    // refused edit stays).
    void leaveEditor(int step, bool toEditor);
    // The row is writable and of a kind an editor changes.
    bool rowOpensEditor(int row) const;
    // The list editor's entry is not the one stored.
    bool listChanged() const;
    void openListEditor(int row);
    void openAlarmEditor(int row);
    void openIpEditor(int row);
    void refreshNodeImages();
    // The tree's current node changed (click, arrow key, typed letter): the
    // open edit finished first, then the node's grid; a refused edit puts
    // the highlight back on `before`.
    void trvExpert_CurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before);
    void hideGrid();
    // The status bar asks for a module class where no grid is shown, and
    // only there (a grid shown clears the request, no other words).
    void askForAClass(bool noGrid);
    void showRefusal(const ValueEditResult& result);
    // One message naming the values an edit's relation walk replaced, the
    // temperatures a units switch kept, and the slot's values that it left
    // outside their limits (those outside `before` within the same limits
    // are not named).
    void nameValuesOutside(qint16 slot, const OutsideValues& before, const ReplacedValues& replaced = {},
                           const KeptValues& kept = {});

    ViewHost& host_;
    QLabel* header_ = nullptr;
    QLabel* gridHeader_ = nullptr;
    QTreeWidget* trvExpert_ = nullptr;
    QTableView* grid_ = nullptr;
    ExpertGridModel* model_ = nullptr;
    QLineEdit* txtValue_ = nullptr;
    // When the text editor last opened: the second click of a double-click
    // that opened it belongs to the opening, not to the text.
    QElapsedTimer textOpened_;
    QComboBox* cboValue_ = nullptr;
    QPointer<frmWonlineDload> progress_;
    // The last online write went out and the link closed before its answer.
    bool writeOutcomeUnknown_ = false;
    // The last online write found another module in the slot, or could not
    // tell which module it is (the address lookup does not load): what to say.
    QString moduleMismatch_;
    QTreeWidgetItem* highlight_ = nullptr;
    // The module of each slot when the tree was last built: a node is kept
    // over a rebuild only while its slot holds the same module.
    QStringList builtModules_;
    // The current node when the tree was last pressed (compared, never
    // used): a click on it shows its grid again; a click that made another
    // node current was shown by the change.
    QTreeWidgetItem* currentAtPress_ = nullptr;
    bool movingTreeBack_ = false;
    int listOpenIndex_ = -1;
    bool closingList_ = false;
    // An editor is being closed: its focus leaving is no commit.
    bool puttingAway_ = false;
};

// Installs the view's loader, the tree click and the Show all command into
// the main window's hooks.
void InstallExpertView();
