/*
 * Writes a dataset into an .xlsx workbook through libxlsxwriter. `Exporta` reserves a temporary
 * file beside the target, and `Pasta` writes an optional title row and then each dataset row into
 * it. `Pasta::fecha` sets the column widths and closes the workbook, and only a complete workbook
 * is renamed onto the target. `Pasta` keeps one flag that the first failed call clears. Later
 * writes then do nothing, and `fecha` reports false.
 */
#include "Planilha.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

const QString kTituloErro = QStringLiteral("Erro");

Aviso AvisoVersaoIncompativel()
{
    return {QStringLiteral("Versão do Ms-ExcelIncompatível"), kTituloErro, IconeAviso::Atencao};
}

Aviso AvisoErroConversao()
{
    return {QStringLiteral("Aconteceu um erro desconhecido durante a conversãoda tabela para o  Ms-Excel"), kTituloErro,
            IconeAviso::Atencao};
}

lxw_datetime DataHoraPlanilha(const QDateTime &momento)
{
    const QDate d = momento.date();
    const QTime t = momento.time();
    // Milliseconds become a seconds fraction: 30 s 250 ms gives 30.25.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// One workbook being written; every write failure is remembered.
class Pasta
{
public:
    explicit Pasta(const QString &arquivo)
        : m_livro(workbook_new(QFile::encodeName(arquivo).constData()))
    {
        if (!m_livro)
            return;
        m_folha = workbook_add_worksheet(m_livro, nullptr);
        m_data = workbook_add_format(m_livro);
        format_set_num_format(m_data, "dd/mm/yyyy");
        m_dataHora = workbook_add_format(m_livro);
        format_set_num_format(m_dataHora, "dd/mm/yyyy hh:mm:ss");
        // If the sheet or either format is missing, `m_ok` stays false and every later write is
        // skipped.
        m_ok = m_folha && m_data && m_dataHora;
    }
    // Closes only when `fecha` was not called, because `fecha` clears `m_livro`.
    ~Pasta()
    {
        if (m_livro)
            workbook_close(m_livro);
    }
    bool criada() const { return m_livro != nullptr; }

    void escreveTitulos(const QList<Campo> &campos, int linha)
    {
        for (int c = 0; c < campos.size(); ++c)
            texto(linha, c, campos[c].nome);
    }

    void escreveLinha(int linha, const ConjuntoDados &dados)
    {
        const QList<Campo> &campos = dados.campos();
        for (int c = 0; c < campos.size(); ++c) {
            const Campo &campo = campos[c];
            if (dados.nulo(campo.nome))
                continue;
            const QVariant valor = dados.valor(campo.nome);
            switch (campo.tipo) {
            case TipoCampo::Decimal:
            case TipoCampo::Real:
                // The column width follows the length of the number's text as the dataset shows
                // it.
                numero(linha, c, valor.toDouble(), dados.texto(campo.nome).size());
                break;
            case TipoCampo::Data:
                // The date is placed at UTC midnight, so the time parts handed to the workbook are
                // zero.
                escreveData(linha, c, valor.toDate().startOfDay(Qt::UTC), m_data, 10);
                break;
            case TipoCampo::DataHora:
                escreveData(linha, c, valor.toDateTime(), m_dataHora, 19);
                break;
            default:
                // Integers too: the export writes as numbers only floating-point columns.
                texto(linha, c, dados.texto(campo.nome));
                break;
            }
        }
    }

    // Fits the columns and writes the file; false when anything failed.
    bool fecha()
    {
        for (int c = 0; m_ok && c < m_larguras.size(); ++c)
            confere(worksheet_set_column(m_folha, lxw_col_t(c), lxw_col_t(c), m_larguras[c] + 1.0, nullptr));
        const lxw_error erro = workbook_close(m_livro);
        m_livro = nullptr;
        return m_ok && erro == LXW_NO_ERROR;
    }

private:
    void numero(int linha, int coluna, double valor, qsizetype caracteres)
    {
        if (!m_ok)
            return;
        confere(worksheet_write_number(m_folha, lxw_row_t(linha), lxw_col_t(coluna), valor, nullptr));
        ajustaLargura(coluna, caracteres);
    }
    void texto(int linha, int coluna, const QString &valor)
    {
        if (!m_ok)
            return;
        confere(worksheet_write_string(m_folha, lxw_row_t(linha), lxw_col_t(coluna), valor.toUtf8().constData(), nullptr));
        ajustaLargura(coluna, valor.size());
    }
    void escreveData(int linha, int coluna, const QDateTime &momento, lxw_format *formato, int largura)
    {
        if (!m_ok)
            return;
        lxw_datetime data = DataHoraPlanilha(momento);
        confere(worksheet_write_datetime(m_folha, lxw_row_t(linha), lxw_col_t(coluna), &data, formato));
        ajustaLargura(coluna, largura);
    }
    void ajustaLargura(int coluna, qsizetype caracteres)
    {
        if (m_larguras.size() <= coluna)
            m_larguras.resize(coluna + 1);
        m_larguras[coluna] = std::max(m_larguras[coluna], double(caracteres));
    }
    void confere(lxw_error erro) { m_ok = m_ok && erro == LXW_NO_ERROR; }

    lxw_workbook *m_livro = nullptr;
    lxw_worksheet *m_folha = nullptr;
    lxw_format *m_data = nullptr;
    lxw_format *m_dataHora = nullptr;
    QList<double> m_larguras;
    bool m_ok = false;
};

bool Exporta(ConjuntoDados &dados, const QString &arquivo, bool comTitulos, JanelaLink &janela)
{
    // Written beside the target under a temporary name and renamed once complete.
    QTemporaryFile temporario(arquivo + QStringLiteral(".XXXXXX"));
    // `open` creates a file with a unique name, and closing it keeps the name reserved for the
    // workbook. Because `Pasta` is declared after `temporario`, it is destroyed first. The
    // workbook is therefore closed before the temporary file's default auto-removal deletes a
    // leftover file.
    const bool reservado = temporario.open();
    temporario.close();

    Pasta pasta(reservado ? temporario.fileName() : QString());
    if (!pasta.criada()) {
        janela.mostraAviso(AvisoVersaoIncompativel());
        janela.mostraAviso(AvisoErroConversao());
        return false;
    }
    int linha = 0;
    if (comTitulos)
        pasta.escreveTitulos(dados.campos(), linha++);
    for (dados.primeiro(); !dados.fim(); dados.proximo())
        pasta.escreveLinha(linha++, dados);

    bool escrito = pasta.fecha();
    if (escrito) {
        std::error_code erro;
        // The `error_code` overload reports failure in `erro` instead of throwing, so a failed
        // rename ends in the conversion message.
        std::filesystem::rename(QFile::encodeName(temporario.fileName()).constData(),
                                QFile::encodeName(arquivo).constData(), erro);
        escrito = !erro;
    }
    if (!escrito)
        janela.mostraAviso(AvisoErroConversao());
    return escrito;
}

} // namespace

bool ExportaPlanilha(ConjuntoDados &dados, const QString &arquivo, JanelaLink &janela)
{
    return Exporta(dados, arquivo, false, janela);
}

bool ExportaPlanilhaComTitulos(ConjuntoDados &dados, const QString &arquivo, JanelaLink &janela)
{
    return Exporta(dados, arquivo, true, janela);
}
