/*
 * Runs the one-time setup of the loaded tables in a fixed sequence.
 */
#include "game/db/DbManager.h"

namespace Tessel::Pellow {

// No pointer is checked here and all start null, so DbLoader must have filled them first.
void DbManager::Init() {
    _uiDb->Init();
    _uiDb->Preallocate();
    _playerDb->Init();
    _exchangerDb->Init();
    _playerBoostDb->Init();
    _observeSettings->Init();
    _sleepPlaceDb->Init();
    _shopDb->Init();
    _gunDb->Init();
    _safeAreaDb->Init();
}

}  // namespace Tessel::Pellow
