/*
 * Turns an HtmlNode subtree into the text a browser's innerText would give. ComputeInnerText walks
 * the subtree as one run of nodes in document order, from the node to the end of its
 * Descendants(), and keeps a stack of the elements it has entered; once the walk passes an
 * element's last descendant, that element is closed. Opening and closing elements drive
 * InnerTextWriter, which holds the output and three flags: a pending line break, a pending space,
 * and whether a space may appear here. A space or break is written only when a visible character
 * follows it, so none is left at either end.
 */
#include "server/parse/InnerText.h"

#include "server/parse/HtmlDocument.h"

namespace {

bool IsBlockTag(const QString& tag) {
    static const QStringList blocks = {
        "address", "article", "aside",  "blockquote", "body", "caption",   "center",   "dd",
        "details", "dialog",  "dir",    "div",        "dl",   "dt",        "fieldset", "figcaption",
        "figure",  "footer",  "form",   "h1",         "h2",   "h3",        "h4",       "h5",
        "h6",      "header",  "hgroup", "hr",         "html", "legend",    "li",       "listing",
        "main",    "menu",    "nav",    "ol",         "p",    "plaintext", "pre",      "section",
        "summary", "table",   "tr",     "ul",         "xmp"};
    return blocks.contains(tag);
}

bool IsSilentTag(const QString& tag) {
    return tag == QLatin1String("script") || tag == QLatin1String("style") ||
           tag == QLatin1String("head") || tag == QLatin1String("title") ||
           tag == QLatin1String("noscript") || tag == QLatin1String("template");
}

bool IsPreformattedTag(const QString& tag) {
    return tag == QLatin1String("pre") || tag == QLatin1String("textarea") ||
           tag == QLatin1String("listing") || tag == QLatin1String("xmp") ||
           tag == QLatin1String("plaintext");
}

bool IsCell(const HtmlNode* node) {
    return node->IsElement() && (node->HasTag("td") || node->HasTag("th"));
}

bool IsCollapsible(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

class InnerTextWriter {
public:
    // Inside preformatted text every character except carriage return is copied. An empty run
    // returns early, so it cannot flush a pending break.
    void Text(const QString& text, bool preformatted) {
        if (preformatted) {
            if (text.isEmpty())
                return;
            FlushBreaks();
            for (QChar c : text)
                if (c != u'\r')
                    out_ += c;
            // After a line feed, the leading spaces of the next non-preformatted run are dropped.
            // White space seen before this run is discarded.
            suppressSpace_ = out_.endsWith(u'\n');
            pendingSpace_ = false;
            return;
        }
        // A collapsible character only sets a flag, and the space is written before the next
        // visible character, so trailing spaces never reach the output. Example: "  a \n b " after
        // "x" gives "x a b"; at the start it gives "a b".
        for (QChar c : text) {
            if (IsCollapsible(c)) {
                pendingSpace_ = true;
                continue;
            }
            // A pending break wins over a pending space: the break is written and the space is
            // dropped, because FlushBreaks sets suppressSpace_.
            if (pendingBreaks_ > 0) {
                FlushBreaks();
            } else if (pendingSpace_ && !suppressSpace_) {
                out_ += u' ';
            }
            pendingSpace_ = false;
            suppressSpace_ = false;
            out_ += c;
        }
    }

    void RequireBreak() {
        // The count is set to one, not incremented, so the break at a block's end and the one at
        // the next block's start merge into one line feed.
        pendingBreaks_ = 1;
        pendingSpace_ = false;
    }

    void LineBreak() {
        // Unlike a block, br always writes its line feed, even at the start or after another line
        // feed: "a<br><br>b" gives "a\n\nb".
        FlushBreaks();
        out_ += u'\n';
        pendingSpace_ = false;
        suppressSpace_ = true;
    }

    void CellSeparator() {
        // The tab goes after any pending break and stops a following space, so cells holding "a"
        // and " b" give "a\tb".
        FlushBreaks();
        out_ += u'\t';
        pendingSpace_ = false;
        suppressSpace_ = true;
    }

    QString Result() const { return out_; }

private:
    // Breaks that a block asked for appear only when more text follows, never at the start.
    void FlushBreaks() {
        // A line feed already at the end, from br or preformatted text, stands in for the break.
        if (pendingBreaks_ > 0 && !out_.isEmpty() && !out_.endsWith(u'\n'))
            out_ += u'\n';
        pendingBreaks_ = 0;
        suppressSpace_ = true;
    }

    QString out_;
    int pendingBreaks_ = 0;
    bool pendingSpace_ = false;
    // Starts true, so white space at the very start of the text is dropped.
    bool suppressSpace_ = true;
};

} // namespace

QString ComputeInnerText(const HtmlNode& node) {
    return ComputeInnerText(node, {});
}

QString ComputeInnerText(const HtmlNode& node, const SkipElement& skip) {
    InnerTextWriter writer;
    int preformatted = 0;
    // Preformatted ancestors above the node count too, so the text of a node inside pre keeps its
    // white space.
    for (const HtmlNode* ancestor = node.Parent(); ancestor; ancestor = ancestor->Parent())
        if (ancestor->IsElement() && IsPreformattedTag(ancestor->Tag()))
            ++preformatted;

    if (node.IsText()) {
        writer.Text(node.Text(), preformatted > 0);
        return writer.Result();
    }
    // skip is called only when it holds a target; the one-argument overload passes an empty
    // function.
    if (node.IsElement() && (IsSilentTag(node.Tag()) || (skip && skip(node))))
        return {};

    // Walk the subtree in document order; elements are closed when the walk leaves them.
    const HtmlNode* first = &node;
    // The subtree is taken as the node followed by its Descendants().size() nodes, so end points
    // one past its last descendant.
    const HtmlNode* end = first + 1 + node.Descendants().size();
    std::vector<const HtmlNode*> open;
    // Pops each open element whose subtree ends at or before `position`, innermost first, because
    // the stack holds elements in nesting order.
    auto closeUntil = [&](const HtmlNode* position) {
        while (!open.empty()) {
            const HtmlNode* element = open.back();
            if (element + 1 + element->Descendants().size() > position)
                break;
            open.pop_back();
            const QString& tag = element->Tag();
            if (IsPreformattedTag(tag))
                --preformatted;
            if (IsBlockTag(tag))
                writer.RequireBreak();
            // A cell writes a tab only when a later td or th shares its parent, so no tab follows
            // a row's last cell. The root is excluded, so a single cell's own text has no trailing
            // tab. Example: for td "a" and td "b", the output is "a", then a tab when the first
            // cell closes, then "b", and nothing when the second closes.
            if (IsCell(element) && element != &node) {
                const HtmlNode* parent = element->Parent();
                bool laterCell = false;
                if (parent) {
                    const auto& siblings = parent->ChildNodes();
                    bool seen = false;
                    for (const HtmlNode* sibling : siblings) {
                        if (sibling == element)
                            seen = true;
                        else if (seen && IsCell(sibling)) {
                            laterCell = true;
                            break;
                        }
                    }
                }
                if (laterCell)
                    writer.CellSeparator();
            }
        }
    };

    for (const HtmlNode* current = first; current < end; ++current) {
        closeUntil(current);
        if (current->IsText()) {
            writer.Text(current->Text(), preformatted > 0);
            continue;
        }
        // Comments and other nodes that are neither text nor element give nothing.
        if (!current->IsElement())
            continue;
        const QString& tag = current->Tag();
        if (IsSilentTag(tag) || (skip && skip(*current))) {
            // Moving past the descendants here, plus the loop's ++, lands on the node after the
            // subtree. A skipped element is never pushed, so it adds no break.
            current += current->Descendants().size(); // skip the whole subtree
            continue;
        }
        // br is not pushed, because it needs no work on closing.
        if (tag == QLatin1String("br")) {
            writer.LineBreak();
            continue;
        }
        // A block asks for a break both here, on opening, and again when it is closed.
        if (IsBlockTag(tag))
            writer.RequireBreak();
        if (IsPreformattedTag(tag))
            ++preformatted;
        open.push_back(current);
    }
    // Closes every element still open, the root included. A break asked for at the very end is
    // never flushed.
    closeUntil(end);
    return writer.Result();
}
