#pragma once
// Qt's own texts (standard buttons, file and folder dialogs) in Brazilian Portuguese, as the rest
// of the program speaks.

// Installs Qt's Brazilian-Portuguese translations into the running application, where the system
// has them; without them Qt's texts stay in English.
void CarregaTraducoesQt();
