#pragma once
// The shared runner of the payroll generators: the request values, the requests through the
// server link, the settings row of a layout, the empty check, the output files and the stops with
// their messages. A generator is a few lines over these steps.

#include "ArquivoFolha.h"
#include "ConjuntoDados.h"
#include "Renderizacao.h"
#include "Transmissao.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// What an export was asked for.
struct PedidoFolha
{
    QString VFechamento; // the closing number
    QString VFirma;      // the company code
    QString VDiretorio;  // the output folder, expected to end with a path separator
    int Layout = 0;
    bool Pago = false;   // purchases already marked as paid are included
    QDate hoje = QDate::currentDate(); // the current date some layouts write
};

// Ends an export early: the message to show, none when it has been shown already.
struct Parada
{
    std::optional<Aviso> aviso;
};

// Every message box of the export has this caption.
inline const QString kTituloFolha = QStringLiteral("Orbita");

// "Erro na geração:" followed directly by `texto`, with the error icon.
Parada ErroNaGeracao(const QString &texto);

// "Erro na geração:" naming an amount too wide for its field and, when known, whose it is
// (" da matrícula 000123").
Parada ErroValorNaoCabe(const ValorNaoCabe &erro, const QString &quem = {});

// The company code as a number; a code that is not one stops the export.
int NumeroFirma(const QString &firma);

// The current row of a dataset, read by column name.
class Registro
{
public:
    explicit Registro(const ConjuntoDados &dados) : m_dados(dados) {}
    QString operator[](QStringView coluna) const { return m_dados.texto(coluna); }
    QDate data(QStringView coluna) const { return DataDe(m_dados.valor(coluna)); }
    double numero(QStringView coluna) const { return m_dados.valor(coluna).toDouble(); }

private:
    const ConjuntoDados &m_dados;
};

using LinhaDe = std::function<QString(const Registro &)>;

// A file of one line per row, maybe with a header line built from the first row.
struct ArquivoPorLinha
{
    QString pedido;
    ConjuntoDados *destino = nullptr; // null: a fresh dataset
    QString chave;                    // column of the empty check
    QString arquivo;                  // name under the output folder
    LinhaDe linha;
    LinhaDe cabecalho = {};
    std::function<QString()> rodape = {};
};

class Geracao
{
public:
    Geracao(TT &link, const PedidoFolha &pedido);

    // The values the request texts carry: the company code, the closing, the paid marker ('T' or
    // 'F' with the quotes).
    const QString &F() const { return m_pedido.VFirma; }
    const QString &C() const { return m_pedido.VFechamento; }
    QString P() const { return m_pedido.Pago ? QStringLiteral("'T'") : QStringLiteral("'F'"); }
    QDate hoje() const { return m_pedido.hoje; }

    // The link and its datasets (Consulta, ConsultaA, ConsultaB) and a fresh dataset of this export.
    TT &T;
    ConjuntoDados nova;

    // The settings row of a layout: `lista` + "FROM LAYOUT_AX A WHERE A.C_LAYOUT=" + layout +
    // " AND A.C_FIRMA=" + F, into `destino`; `coluna` must not be empty. Its text.
    QString configuracao(int layout, const QString &lista, QStringView coluna, ConjuntoDados &destino);
    QString configuracao(int layout, const QString &lista, QStringView coluna) { return configuracao(layout, lista, coluna, nova); }

    // A request; its rows are copied into `destino` (unless it is TT.Consulta itself), which is returned.
    ConjuntoDados &consulta(const QString &sql, ConjuntoDados &destino);
    // The empty check: the key column of the first row empty means no rows for the closing.
    void exigeLinhas(ConjuntoDados &dados, QStringView chave) const;

    // A name under the output folder.
    QString caminho(const QString &nome) const { return CaminhoSaida(m_pedido.VDiretorio, nome); }
    // Runs `corpo`, which writes rows of `dados`; an amount too wide for its field stops the export
    // naming the registration of the row being written.
    void escrevendo(const ConjuntoDados &dados, const std::function<void()> &corpo) const;
    // Writes into a new file the header (from the first row), the line of every row from the first
    // and the trailer (once the rows are written).
    void escreveArquivo(const QString &nome, ConjuntoDados &dados, const LinhaDe &linha, const LinhaDe &cabecalho = {},
                        const std::function<QString()> &rodape = {}) const;

    // The common shape: request, empty check, one file of header and lines.
    void gera(const ArquivoPorLinha &arquivo);

    JanelaLink &janela() const { return T.janela(); }

private:
    const PedidoFolha m_pedido;
};
