/*
 * Asks for a budget line and a sheet number of up to four characters, and keeps what was typed for
 * the caller once the dialog has closed. AddImputationEdits supplies the chapter, article and
 * paragraph edits and their move-on helper. An event filter on the chapter hands focus to the
 * article once the chapter is full. done() fills the Found fields, so they always reflect the last
 * close only.
 */
#include "budget/UFindFE.h"

#include "budget/SheetStore.h"
#include "budget/UFindImput.h"
#include "ui/ListRecordPattern.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmFindFE::TfrmFindFE(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindFE"));
    setWindowTitle(QStringLiteral("Chercher une FE"));

    auto* layout = new QVBoxLayout(this);
    auto* imput = new QGroupBox(QStringLiteral("Imputation"), this);
    auto* grid = new QGridLayout(imput);
    const TImputationEdits edits = AddImputationEdits(imput, grid);
    edChap = edits.chap;
    edArt = edits.art;
    edPar = edits.par;
    m_moveOn = edits.moveOn;
    layout->addWidget(imput);

    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("No F.E"), this));
    edNoFE = new QLineEdit(this);
    edNoFE->setObjectName(QStringLiteral("edNoFE"));
    // Four characters at most; a shorter number is padded to four by PadNumber in done().
    edNoFE->setMaxLength(4);
    edNoFE->setFixedWidth(60);
    edNoFE->setAlignment(Qt::AlignCenter);
    number->addWidget(edNoFE);
    number->addStretch();
    layout->addLayout(number);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = MakeButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Annuler"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only the chapter is filtered here; the article's own filter belongs to the TMoveOnToArticle
    // helper.
    edChap->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edChap->setFocus();
}

bool TfrmFindFE::eventFilter(QObject* watched, QEvent* event)
{
    // A chapter "nn-nn" is typed without leaving the keyboard: a character
    // typed once the chapter holds four goes into it, then the article follows.
    if (watched == edChap && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // The filter sees the key before the chapter does, so the move is posted with a zero
        // timer: with "12-3" typed, a fifth character "4" lands in the chapter first, and focus
        // then goes to the article. Bound to m_moveOn, the posted call is dropped if the helper is
        // gone.
        if (!text.isEmpty() && text.at(0).isPrint() && edChap->text().trimmed().size() >= 4)
            QTimer::singleShot(0, m_moveOn, [moveOn = m_moveOn] { moveOn->Move(); });
    }
    // The key is never consumed, so the chapter still receives it.
    return QDialog::eventFilter(watched, event);
}

void TfrmFindFE::done(int result)
{
    // Cleared first because done() runs for OK, Annuler and Escape alike, so a rejected dialog
    // leaves all four empty rather than holding an earlier search's results.
    FoundNoFE.clear();
    FoundChap.clear();
    FoundArt.clear();
    FoundPar.clear();
    if (result == QDialog::Accepted) {
        FoundNoFE = TSheetStore::PadNumber(edNoFE->text());
        FoundChap = edChap->text().trimmed();
        FoundArt = edArt->text().trimmed();
        FoundPar = edPar->text().trimmed();
    }
    QDialog::done(result);
}
