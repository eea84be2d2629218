#include "data/WriteGuard.h"

#include "data/AccessRights.h"
#include "data/ShownRow.h"
#include "data/UDM.h"

TWriteGuard::TWriteGuard()
    : m_dm(DM), m_outermost(DM->m_writeDepth == 0)
{
    if (m_outermost) {
        m_dm->m_writeSpoiled = false;
        m_dm->LURDO.beginWrite();
        // A session whose user was deleted meanwhile writes nothing more;
        // the row an edit saves is locked and found unchanged before
        // anything is written (data/ShownRow.h). A refusal leaves nothing behind.
        try {
            if (SessionUserGone())
                throw TRefusalError(WriteNotAllowedRefusal());
            TSaveCheck::RunArmed();
        } catch (...) {
            try {
                m_dm->LURDO.rollback();
            } catch (...) {
            }
            throw;
        }
    }
    ++m_dm->m_writeDepth;
}

TWriteGuard::~TWriteGuard()
{
    --m_dm->m_writeDepth;
    if (m_done)
        return;
    if (!m_outermost) {
        m_dm->m_writeSpoiled = true;
        return;
    }
    try {
        m_dm->LURDO.rollback();
    } catch (...) {
        // The transaction is dropped all the same; the next write starts afresh.
    }
}

void TWriteGuard::Commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_outermost)
        return;
    if (m_dm->m_writeSpoiled) {
        m_dm->m_writeSpoiled = false;
        m_dm->RollbackWork();
        throw TRefusalError(TDM::NotStoredRefusal());
    }
    if (!m_dm->CommitWork())
        throw TRefusalError(TDM::NotStoredRefusal());
    TSaveCheck::OperationCommitted();
}
