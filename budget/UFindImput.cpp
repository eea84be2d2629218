/*
 * Lets the user type a budget line (chapter, article, paragraph) and finds it among stored rows.
 * AddImputationEdits builds the three edits for this dialog and for TfrmFindFE. Its
 * TMoveOnToArticle moves focus from a full chapter to the article and swallows a Tab pressed right
 * after that move. AskImputation runs the dialog, and FindImputationRow compares its result row by
 * row through SameImputationPart.
 */
#include "budget/UFindImput.h"

#include "core/Guard.h"
#include "ui/ListRecordPattern.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFindImput::TfrmFindImput(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindImput"));
    setWindowTitle(QStringLiteral("Chercher une imputation"));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Tapez l'imputation à chercher"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* grid = new QGridLayout;
    const TImputationEdits edits = AddImputationEdits(this, grid);
    edChap = edits.chap;
    edArt = edits.art;
    edPar = edits.par;
    m_moveOn = edits.moveOn;
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = MakeButton(this, "btnOk", QStringLiteral("OK"));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Annuler"));
    // Disabled until the chapter holds a non-blank character (edChapChange).
    btnOk->setEnabled(false);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(edChap, &QLineEdit::textChanged, this, Guarded([this] { edChapChange(); }));
    // Enter moves on through the fields; in the paragraph it closes with OK,
    // whether OK is enabled or not.
    connect(edChap, &QLineEdit::returnPressed, this, Guarded([this] { edArt->setFocus(); }));
    connect(edArt, &QLineEdit::returnPressed, this, Guarded([this] { edPar->setFocus(); }));
    connect(edPar, &QLineEdit::returnPressed, this, Guarded([this] { accept(); }));
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { accept(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    edChap->setFocus();
}

void TfrmFindImput::edChapChange()
{
    btnOk->setEnabled(!edChap->text().trimmed().isEmpty());
    // Exactly five characters, the chapter edit's maximum, counted untrimmed, unlike the test
    // above, so spaces count too.
    if (edChap->text().size() == 5)
        m_moveOn->Move();
}

// Parented to the article edit, so it is destroyed along with it.
TMoveOnToArticle::TMoveOnToArticle(QLineEdit* article) : QObject(article), m_article(article)
{
    article->installEventFilter(this);
}

void TMoveOnToArticle::Move()
{
    m_article->setFocus();
    // Arms the filter for the article's next key press or focus loss.
    m_moved = true;
}

bool TMoveOnToArticle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_article || !m_moved)
        return QObject::eventFilter(watched, event);
    // Once armed, the first key press disarms it, and a plain Tab is eaten: a Tab typed out of
    // habit after the automatic move would otherwise skip past the article. Any other key goes
    // through, and leaving the article also disarms it.
    if (event->type() == QEvent::KeyPress) {
        m_moved = false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier)
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        m_moved = false;
    }
    return QObject::eventFilter(watched, event);
}

TImputationEdits AddImputationEdits(QWidget* parent, QGridLayout* grid)
{
    auto edit = [parent](const char* name, int maxLength, int width) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setFixedWidth(width);
        e->setAlignment(Qt::AlignCenter);
        return e;
    };
    // Chapter up to five characters (for example "12-34"), article and paragraph two each.
    TImputationEdits edits{edit("edChap", 5, 70), edit("edArt", 2, 40), edit("edPar", 2, 40)};
    edits.moveOn = new TMoveOnToArticle(edits.art);
    const char* captions[] = {"Chap.", "Art.", "Par."};
    QLineEdit* fields[] = {edits.chap, edits.art, edits.par};
    // Captions on grid row 0 and edits on row 1, one column per part.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(captions[i]), parent);
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, 0, i);
        grid->addWidget(fields[i], 1, i, Qt::AlignHCenter);
    }
    return edits;
}

bool SameImputationPart(const QString& stored, const QString& typed)
{
    // Only the stored value loses its trailing spaces; the typed one is compared as given, so "12
    // " typed does not match "12" stored, while an empty typed part matches a stored part made
    // only of spaces.
    QString s = stored;
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s == typed;
}

std::optional<TImputation> AskImputation(QWidget* parent)
{
    TfrmFindImput dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The texts are returned untrimmed; nullopt means the dialog was cancelled.
    return TImputation{dlg.edChap->text(), dlg.edArt->text(), dlg.edPar->text()};
}

int FindImputationRow(const TImputation& typed, int rowCount,
                      const std::function<TImputation(int row)>& imputation)
{
    // The first row whose three parts all match wins; -1 when none does, or when rowCount is zero
    // or negative.
    for (int r = 0; r < rowCount; ++r) {
        const TImputation stored = imputation(r);
        if (SameImputationPart(stored.chap, typed.chap) && SameImputationPart(stored.art, typed.art)
            && SameImputationPart(stored.par, typed.par))
            return r;
    }
    return -1;
}
