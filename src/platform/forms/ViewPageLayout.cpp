#include "platform/forms/ViewPageLayout.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

std::pair<QLabel*, QLabel*> BuildTwoColumnPage(QWidget* page, const char* splitName, const char* leftLabel,
                                               QWidget* left, const char* rightLabel, QWidget* right)
{
    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QString::fromLatin1(splitName));
    split->setChildrenCollapsible(false);
    auto column = [split](const char* labelName, QWidget* content) {
        auto* col = new QWidget(split);
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto* label = new QLabel(col);
        label->setObjectName(QString::fromLatin1(labelName));
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setFixedHeight(25);
        label->setStyleSheet(QStringLiteral("QLabel { background: #1d3f6e; color: white; padding-left: 6px; }"));
        content->setParent(col);
        v->addWidget(label);
        v->addWidget(content, 1);
        split->addWidget(col);
        return label;
    };
    QLabel* l = column(leftLabel, left);
    QLabel* r = column(rightLabel, right);
    split->setStretchFactor(0, 3180);
    split->setStretchFactor(1, 8580);
    split->setSizes({3180, 8580});
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);
    // A page filled while it is in front (a view opened for the first time)
    // shows its columns now, not at the next turn of the event loop, so that
    // the view can give its keys to them at once.
    split->show();
    return {l, r};
}
