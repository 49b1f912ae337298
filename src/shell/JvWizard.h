#pragma once
// The wizard control: pages with a title header, a route map down the left side that jumps to an
// enabled page, and the button bar with back, next and exit. It only shows what it is told; the
// owner decides which page is current and which are enabled.

#include <QList>
#include <QWidget>

class QListWidget;
class QPushButton;
class QStackedWidget;

class JvWizard : public QWidget
{
    Q_OBJECT
public:
    enum class Cabecalho { BoasVindas, Padrao, Compacto };

    explicit JvWizard(QWidget *parent = nullptr);

    void acrescentaPagina(QWidget *corpo, const QString &titulo, const QString &subtitulo, Cabecalho cabecalho);
    // Shows the current page, the enabled pages in the route map and the buttons' states.
    void mostra(int atual, const QList<bool> &habilitadas, bool podeVoltar, bool podeAvancar);
    int paginaAtual() const;

    QPushButton *botaoVoltar() const { return m_voltar; }
    QPushButton *botaoProximo() const { return m_proximo; }
    QPushButton *botaoSair() const { return m_sair; }

signals:
    void voltarClicado();
    void proximoClicado();
    void sairClicado();
    void rotaClicada(int pagina);

private:
    QListWidget *m_rota;
    QStackedWidget *m_paginas;
    QPushButton *m_voltar;
    QPushButton *m_proximo;
    QPushButton *m_sair;
};
