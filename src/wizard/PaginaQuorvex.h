#pragma once
// The card-integration module's page: the socket layout's effect on the listening port, the
// recovery of an older module configuration file into the page, and the page's settings as the
// module's configuration.

#include "ConfiguracaoModulo.h"
#include "ModeloAssistente.h"
#include "TelaAssistente.h"

class PaginaQuorvex
{
public:
    PaginaQuorvex(ModeloAssistente &modelo, TelaAssistente &tela);

    // The user picked a socket layout (already in the model): "ECD 2000" listens on port 6500.
    void EMLayoutSocketChange();

    // "Recuperar": fills the page from the file named in EMArquivoAntigo. Returns whether it did;
    // on any problem the page is left as it was and the reason is shown.
    bool BMRecuperaClick();

    // Sets the page field (or module value) of one key of the module's file from its text, by the
    // recovery's rules. COMERCIO, TERMINAL, CHAVE and TMSMSG are not the page's: the installation
    // writes them from the record and the X25 and RBP boxes. A truth value that cannot be
    // converted is shown and changes nothing.
    enum class Chave { Definida, Desconhecida, ValorInvalido };
    Chave defineChave(const QString &chave, const QString &valor);

private:
    void mostra(const QString &texto, IconeAviso icone);

    ModeloAssistente &m_modelo;
    TelaAssistente &m_tela;
};

// The module's configuration from its page, the module values and the validated record.
ConfiguracaoModulo ConfiguracaoDaPagina(const ModeloAssistente &modelo);
