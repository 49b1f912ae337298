#pragma once
// The shape of installation folders on this system: Windows keeps "C:\" and backslashes; elsewhere
// the same shape sits under the user's home folder with slashes.

#include <QString>

struct FormaPasta
{
    QString raiz;     // "C:\" on Windows, the home folder followed by "/" elsewhere
    QChar separador;  // '\\' or '/'

    static FormaPasta doSistema(); // one implementation per operating system

    // The folder text ending with the separator; the empty text becomes the separator alone.
    QString comSeparadorFinal(const QString &pasta) const
    {
        return pasta.endsWith(separador) ? pasta : pasta + separador;
    }
    // The default installation folder of a managing company: root, name, separator. With an empty
    // name the root is followed by a second separator, as on Windows.
    QString pastaDaMarca(const QString &NomeMarca) const { return raiz + NomeMarca + separador; }

    // A file of a product folder under the installation folder `pasta`. On Windows the product's
    // own path text (which starts with a backslash) is appended to the folder as it stands; on a
    // case-sensitive file system the file goes into the product folder as created, `palavra`.
    QString arquivoDoProduto(const QString &pasta, const QString &palavra, const QString &caminhoWindows) const
    {
        if (separador == u'\\')
            return pasta + caminhoWindows;
        return pasta + palavra + separador + caminhoWindows.section(u'\\', -1);
    }
    // The folder part of a path, up to and including its last separator.
    QString pastaDe(const QString &caminho) const { return caminho.left(caminho.lastIndexOf(separador) + 1); }
};
