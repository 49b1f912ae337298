#pragma once
// The link list TIp: server addresses ordered by `prioridade`, with a client dataset's cursor
// rules, and the promotion that moves the address that last connected to the front.

#include <QList>
#include <QString>

class ConjuntoDados;

struct Link
{
    qint32 prioridade = 0;
    QString ip;
    bool operator==(const Link &) const = default;
};

class ListaLinks
{
public:
    void limpa();
    // Inserts in `prioridade` order (after entries of equal priority); the cursor stays put.
    void acrescenta(Link link);

    bool vazia() const { return m_links.isEmpty(); }
    const QList<Link> &links() const { return m_links; }

    // Cursor: first clears the end flag (sets it for an empty list); next from the last entry
    // sets it and stays; previous from the first entry stays.
    void primeiro();
    void proximo();
    void anterior();
    bool fim() const { return m_fim || m_links.isEmpty(); }
    Link atual() const;

    // Run on every successful connection: the entry before the cursor becomes the promoted one
    // (negative priority, sorted first); every other entry gets its positive priority back.
    void promove();

    // The list as a dataset of `prioridade` (integer) and `ip` (text, 50), for "links.cds".
    ConjuntoDados comoConjuntoDados() const;

private:
    QList<Link> m_links;
    qsizetype m_cursor = 0;
    bool m_fim = true;
};
