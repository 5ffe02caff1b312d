/*
 * A small page-state dialog: a CStateCtl grid of cells above a row of four group buttons and a
 * centred label, all driven by one CStateCore that the grid and the dialog share. Each refresh or
 * group move first changes the core and then calls ShowLabelAndButtons, so the label and the
 * enabled buttons follow the core's current group. Read and click signals of the grid pass
 * straight out of the dialog, while fetch requests go to the sink along with the dialog's focus
 * page.
 */
#include "reader/view/CStateDlg.h"

#include "reader/view/CStateCtl.h"

#include "skin/CSkinButton.h"
#include "skin/CTransparentStatic.h"

CStateDlg::CStateDlg(int focusPageNo, ServerRequestSink* sink, QWidget* parent)
    : CSkinChildDialog(parent), focusPageNo_(focusPageNo), sink_(sink) {
    setFixedSize(201, 238);
    cells_ = new CStateCtl(this);
    cells_->setGeometry(0, 0, 201, 201);
    // The grid and the core are linked both ways: the grid reads its cells from core_, and the
    // core is told of the grid so it can update it.
    cells_->SetCore(&core_);
    core_.Attach(cells_);
    const char* const captions[4] = {"<<", "<", ">", ">>"};
    const int xs[4] = {4, 33, 143, 172};
    // Index i pairs a caption, an x position and a move. buttons_ is later indexed by the move's
    // value, so each move's value must equal its position here.
    const CStateCore::GroupMove moves[4] = {CStateCore::First, CStateCore::Previous,
                                            CStateCore::Next, CStateCore::Last};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new CSkinButton(QString::fromLatin1(captions[i]), this);
        buttons_[i]->setGeometry(xs[i], 211, 24, 24);
        buttons_[i]->setFocusPolicy(Qt::NoFocus);
        connect(buttons_[i], &QPushButton::clicked, this, [this, move = moves[i]] { Move(move); });
    }
    // Empty until the first screen names its group: a thread that never shows a screen (a
    // damaged file) must not leave a placeholder word behind.
    label_ = new CTransparentStatic(QString(), this);
    label_->setGeometry(57, 216, 86, 19);
    label_->setAlignment(Qt::AlignCenter);

    connect(cells_, &CStateCtl::ReadPageRequested, this, &CStateDlg::ReadPageRequested);
    connect(cells_, &CStateCtl::CellClicked, this, &CStateDlg::CellClicked);
    connect(cells_, &CStateCtl::FetchPageRequested, this, [this](int page) {
        // Without a sink the fetch request is dropped.
        if (sink_)
            sink_->FetchChosenPage(focusPageNo_, page);
    });
}

QPushButton* CStateDlg::GroupButton(CStateCore::GroupMove move) const {
    return buttons_[static_cast<int>(move)];
}

void CStateDlg::RefreshForScreen(const QList<int>& storedPages, int startPage, int endPage) {
    core_.RefreshForScreen(storedPages, startPage, endPage);
    ShowLabelAndButtons();
}

void CStateDlg::RefreshForNewPages(const QList<int>& storedPages, int startPage, int endPage,
                                   int newestPage) {
    core_.RefreshForNewPages(storedPages, startPage, endPage, newestPage);
    ShowLabelAndButtons();
}

void CStateDlg::Move(CStateCore::GroupMove move) {
    core_.MoveGroup(move);
    ShowLabelAndButtons();
}

void CStateDlg::ShowLabelAndButtons() {
    label_->SetText(core_.GroupLabel());
    // First and Previous share one condition, and Next and Last share another, so at the first
    // group both backward buttons are disabled.
    const bool previous = core_.HasPreviousGroup();
    const bool next = core_.HasNextGroup();
    buttons_[CStateCore::First]->setEnabled(previous);
    buttons_[CStateCore::Previous]->setEnabled(previous);
    buttons_[CStateCore::Next]->setEnabled(next);
    buttons_[CStateCore::Last]->setEnabled(next);
}
