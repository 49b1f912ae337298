#pragma once
// The products the wizard installs, one per terminal type: the folder, the program asked for with
// ARQUIVO, the program and configuration files, the configuration text and the desktop shortcut.

#include "ConfiguracaoTerminal.h"
#include "PastaInstalacao.h"
#include "ServicosSistema.h"

#include <optional>

struct AtalhoProduto
{
    QString nome;     // the shortcut's name, after NomeMarca when `comMarca`
    bool comMarca;    // named and described by NomeMarca; otherwise described by its own name
};

struct Produto
{
    QString TIPO;
    QString palavraPasta;   // the product folder under the installation folder
    QString nomeArquivo;    // the name sent with ARQUIVO
    QString programa;       // Windows path appended to the installation folder
    QString configuracao;   // likewise
    std::optional<ProdutoTerminal> texto; // the terminal text; none for the module
    std::optional<AtalhoProduto> atalho;  // none for the module, which runs as a service

    bool modulo() const { return !texto; }
};

// The product of a terminal type (compared exactly); nullptr for a type outside the table.
const Produto *ProdutoDoTipo(const QString &TIPO);

// Where a product lands under the installation folder F.
struct CaminhosProduto
{
    QString pasta;
    QString programa;
    QString configuracao;
    QString programaServico; // the program as the service registration names it
};
CaminhosProduto CaminhosDoProduto(const Produto &produto, const FormaPasta &forma, const QString &F);

// The product's desktop shortcut; nullopt for the module.
std::optional<Atalho> AtalhoDoProduto(const Produto &produto, const CaminhosProduto &caminhos,
                                      const FormaPasta &forma, const QString &NomeMarca);
