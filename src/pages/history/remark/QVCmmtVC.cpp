#include "pages/history/remark/QVCmmtVC.h"

#include "cloud/CloudRecordRemark.h"
#include "foundation/AuditCodes.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/rights/RightGate.h"
#include "toolkit/OrvHud.h"
#include "toolkit/QVTextField.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("unknow") : text;
}

} // namespace

QVCmmtVC::QVCmmtVC(const HistoryRow &vo, SaveCallback block, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_vo(vo)
    , m_block(std::move(block))
{
    setDialogTitle(QStringLiteral("修改备注"));
    setCancelTitle(QStringLiteral("取消"));
    setDefineTitle(QStringLiteral("确定"));
    setAutoCloseWithDefineButton(false);
    setDefineClickCallback([this] { save(); });

    auto *form = new QFormLayout(bodyView());
    form->setContentsMargins(30, 20, 30, 20);
    form->setVerticalSpacing(12);
    auto field = [this](const QString &text, bool editable) {
        auto *edit = new QVTextField(bodyView());
        edit->setText(text);
        edit->setEnabled(editable);
        edit->setFixedHeight(32);
        edit->setMinimumWidth(300);
        return edit;
    };
    m_deviceTypeTF = field(orUnknown(m_vo.deviceName), false);
    m_snTF = field(orUnknown(m_vo.sn), false);
    m_dataTF = field(orUnknown(m_vo.logName), false);
    m_cmt = field(m_vo.comment, true);
    form->addRow(new QLabel(localizedString(QStringLiteral("设备型号")), bodyView()), m_deviceTypeTF);
    form->addRow(new QLabel(localizedString(QStringLiteral("序列号")), bodyView()), m_snTF);
    form->addRow(new QLabel(localizedString(QStringLiteral("数据名称")), bodyView()), m_dataTF);
    form->addRow(new QLabel(localizedString(QStringLiteral("备注")), bodyView()), m_cmt);
    // Wider where the translated captions need it, so neither they nor the fields are cut.
    resize(std::max(480, form->sizeHint().width()), 330);
}

void QVCmmtVC::save()
{
    const QString remark = m_cmt->text();
    if (remark.isEmpty())
        return;
    // The remark is changed, on the platform too, and audited in the name of whoever is
    // logged in, who may have been locked or disabled while the editor was up.
    if (RightGate::accountRefusal()) {
        windowModelClose();
        RightGate::refusedAccount({AuditOperation::SaveData, AuditCategory::Data});
        return;
    }
    if (m_vo.pdfUrl.isEmpty()) {
        if (m_block)
            m_block(m_vo, remark);
    } else {
        // The reply comes after the editor has closed; what it needs travels with it.
        CloudRecordRemark::update(m_vo.ID, remark,
                                  [block = m_block, row = m_vo, remark](bool accepted, const QString &reason) {
                                      if (accepted) {
                                          if (block)
                                              block(row, remark);
                                          return;
                                      }
                                      OrvHud::showError(reason, QApplication::activeWindow(), 2);
                                  });
    }
    windowModelClose();
}
