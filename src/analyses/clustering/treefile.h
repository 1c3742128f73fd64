#pragma once
// The tree file of the tree windows: a Nexus text holding one tree in Newick notation, labelled
// "QARN_cluster", lines ended by CR LF, numbers with 4 significant digits and "." always.

#include <QByteArray>
#include <QString>

namespace treefile {

// A leaf name as a Newick label: as it stands when that is safe, otherwise in single quotes with
// inner quotes doubled, so that any name gives a valid file.
QString newickname(const QString& name);
// A branch length or value: general format, 4 significant digits, ".".
QString newicknumber(double x);

// The whole file around the tree text (which ends without ";").
QByteArray nexustext(const QString& tree);
// Creates or overwrites the file; false with a message for the user when it cannot.
bool writenexusfile(const QString& filename, const QString& tree, QString& error);

// The Newick text of the subtree below node, left child first: a leaf "name:length", an inner
// node "(left,right)support:length". length(node) gives the branch length, support(node) the
// text after the parenthesis (empty for none).
template <class Node, class Length, class Support>
void writenewick(QString& out, const Node* node, const Length& length, const Support& support)
{
  if (!node->left) {
    out += newickname(node->name);
  } else {
    out += QLatin1Char('(');
    writenewick(out, node->left, length, support);
    out += QLatin1Char(',');
    writenewick(out, node->right, length, support);
    out += QLatin1Char(')');
    out += support(node);
  }
  out += QLatin1Char(':');
  out += newicknumber(length(node));
}

} // namespace treefile
