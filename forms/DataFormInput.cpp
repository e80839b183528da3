// The list window's search box, grid, keys, mouse and close button.

#include "DataForm.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyReport.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

// --- grid, search box and keys ------------------------------------------------------------

void TfrmData::dbgDaftarTitleClick(int Column)
{
    KyDB->SortByColumn(dsDaftar, Column);
}

void TfrmData::dbgDaftarDblClick()
{
    if (actPilih->isVisible() && actPilih->isEnabled())
        actPilihExecute();
    else if (actEdit->isVisible() && actEdit->isEnabled())
        actEditExecute();
}

void TfrmData::dbgDaftarColumnMoved(int, int)
{
    // Footer panels belong to their columns and move with them (GridFooter).
    ftrDaftar->update();
}

void TfrmData::edtKeywordChange()
{
    const QString text = edtKeyword->text();
    m_needle = text;
    DataSet::UpperCaseAscii(m_needle);
    // Right after the rows were read their search texts may still be in the
    // making: the first key then leaves the list as it is and the search
    // timer filters it, so that typing never waits for them.
    // The filter is on all the same, for whatever reads the rows meanwhile.
    const bool filtered = !text.isEmpty();
    const bool wait = filtered && !qryDaftar->Filtered() && qryDaftar->Active() && !SearchTextsReady();
    qryDaftar->SetFiltered(filtered, !wait);
    if (wait && !tmrCari->isActive())
        tmrCari->start();
}

void TfrmData::edtKeywordKeyUp()
{
    // Keys that leave the search text as it was searched (Enter, arrows)
    // start no new search.
    if (!tmrCari->isActive() && edtKeyword->text() == m_searched)
        return;
    actPilih->setEnabled(false);
    tmrBacaUlang->stop();
    tmrCari->start();
}

void TfrmData::tmrCariTimer()
{
    tmrCari->stop();
    actPilih->setEnabled(!Editing());
    m_searched = edtKeyword->text();
    if (!qryDaftar->Active()) {
        KyDB->RefreshData(qryDaftar, 0);
        return;
    }
    // The rows held are filtered at once, keeping the current row when it
    // still shows; the list is read again once the user stops searching.
    const DataBookmark current = qryDaftar->GetBookmark();
    qryDaftar->ApplyFilter();
    if (!current.IsNull())
        qryDaftar->GotoBookmark(current);
    actOnGetTotal->Execute();
    tmrBacaUlang->start();
}

void TfrmData::tmrBacaUlangTimer()
{
    tmrBacaUlang->stop();
    // Other users may have changed the rows: read them again, on the same
    // row and with the same search. They are read on a connection of their
    // own, so that the user can go on typing meanwhile, and take the place
    // of the rows held only if nothing was read or written here since; when
    // they cannot be read that way they are read here.
    if (!qryDaftar->Active() || Editing() || tmrCari->isActive() || qryDaftar->ReadingAside())
        return;
    const DataBookmark current = qryDaftar->GetBookmark();
    const bool aside = qryDaftar->RefreshAside([this, current](DataSet::AsideResult result) {
        Guarded(this, [&] {
            if (result == DataSet::AsideResult::Installed) {
                if (!current.IsNull() && qryDaftar->BookmarkValid(current))
                    qryDaftar->GotoBookmark(current);
            } else if (result == DataSet::AsideResult::Failed && qryDaftar->Active() && !Editing()
                       && !tmrCari->isActive()) {
                KyDB->RefreshData(qryDaftar, 0);
            }
        });
    }, m_needle);
    if (!aside)
        KyDB->RefreshData(qryDaftar, 0);
}

void TfrmData::pmDaftarPopup(const QPoint &Pos)
{
    focusNextChild();
    pmDaftar->popup(dbgDaftar->viewport()->mapToGlobal(Pos));
}

void TfrmData::pnlDataResize()
{
    if (FLaporan)
        FLaporan->FitPreview();
}

void TfrmData::FormMouseWheel(QWheelEvent *Event, bool &Handled)
{
    if (!FLaporan || !FLaporan->IsShowing())
        return;
    FLaporan->MouseWheel(Event->angleDelta().y(), false, Event->modifiers() & Qt::ControlModifier);
    Handled = true;
}

bool TfrmData::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    const int key = Key->key();
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter)
                       && !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (Target == edtKeyword) {
        if (enter) {
            // A search still waiting for its timer runs now, so that typing,
            // Enter and Enter picks the row found.
            if (tmrCari->isActive() && actPilih->isVisible())
                tmrCariTimer();
            if (actPilih->isEnabled() && actPilih->isVisible()) {
                GotoBestMatch();
                btnPilih->setFocus();
            }
            return true;
        }
        if (key == Qt::Key_Down) {
            dbgDaftar->setFocus();
            return true;
        }
    }
    if (enter && ListGridOf(Target) == dbgDaftar && actPilih->isVisible() && actPilih->isEnabled()) {
        actPilihExecute();
        return true;
    }
    return TfrmBase::FormKeyPress(Target, Key);
}

void TfrmData::GotoBestMatch()
{
    const QString needle = edtKeyword->text().trimmed();
    if (needle.isEmpty() || !qryDaftar->Active() || qryDaftar->IsEmpty() || Editing())
        return;
    // Ranks: 0 a shown column equal to the text, 1 one starting with it, 2 the
    // text held anywhere (the search filter's own rule).
    int bestRow = -1;
    int bestRank = 3;
    const int rows = dsDaftar->rowCount();
    const int columns = dsDaftar->columnCount();
    for (int row = 0; row < rows && bestRank > 0; ++row) {
        int rank = 2;
        for (int column = 0; column < columns && rank > 0; ++column) {
            const QString text = dsDaftar->index(row, column).data(Qt::DisplayRole).toString().trimmed();
            if (text.compare(needle, Qt::CaseInsensitive) == 0)
                rank = 0;
            else if (text.startsWith(needle, Qt::CaseInsensitive))
                rank = 1;
        }
        if (rank < bestRank) {
            bestRank = rank;
            bestRow = row;
        }
    }
    if (bestRow >= 0 && bestRow + 1 != qryDaftar->RecNo())
        qryDaftar->SetRecNo(bestRow + 1);
}

bool TfrmData::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
        if (watched == edtKeyword && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            Guarded(this, [this] { edtKeywordKeyUp(); });
        break;
    case QEvent::Resize:
        if (watched == pnlData)
            Guarded(this, [this] { pnlDataResize(); });
        break;
    case QEvent::Wheel:
        if (watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched))) {
            bool handled = false;
            Guarded(this, [&] { FormMouseWheel(static_cast<QWheelEvent *>(event), handled); });
            if (handled)
                return true;
        }
        break;
    default:
        break;
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmData::btnCloseClick()
{
    // Esc (or the close button) on a row with changes asks first; "Tidak",
    // the default, keeps the row in editing with what was typed.
    if (Editing()) {
        if (!qryDaftar->Modified() || ConfirmMsg(MsgBatalkanPerubahan))
            qryDaftar->Cancel();
    }
    else if (FLaporan && FLaporan->IsShowing())
        FLaporan->ClosePreview();
    else
        TfrmBase::btnCloseClick();
}
