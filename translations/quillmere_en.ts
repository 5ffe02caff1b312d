<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CAddFocusWebpageDlg</name>
    <message>
        <location filename="../reader/follow/CAddFocusWebpageDlg.cpp" line="+15"/>
        <source>添加关注网页</source>
        <translation>Follow a thread</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>请输入关注网页网址：</source>
        <translation>Address of the thread to follow:</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>退出</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>正在处理，可能需要十几秒钟，请耐心等候</source>
        <translation>Working on it; this may take a few seconds, please wait</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>输入网址不合法，请输入天涯论坛帖子的网址！</source>
        <translation>This address is not valid: please enter the address of a forum thread.</translation>
    </message>
</context>
<context>
    <name>CHelpDlg</name>
    <message>
        <location filename="../reader/tabs/CHelpDlg.cpp" line="+11"/>
        <source>Quillmere 天涯长帖阅读器：关注帖子，自动下载新页，离线阅读。</source>
        <translation>Quillmere: follow long forum threads, get their new pages by themselves, read offline.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>官方网站：http://</source>
        <translation>Website: http://</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>当前版本：</source>
        <translation>This version: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>最新版本：</source>
        <translation>Newest version: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>升级</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>CLoginDlg</name>
    <message>
        <location filename="../reader/CLoginDlg.cpp" line="+21"/>
        <source>登录天涯账号</source>
        <translation>Log in to the forum</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>账 号：</source>
        <translation>Account:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>密  码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>验证码：</source>
        <translation>Code:</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>换一张</source>
        <translation>New code</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>登录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CMainDlg</name>
    <message>
        <location filename="../reader/CMainDlg.cpp" line="+41"/>
        <source>我的关注</source>
        <translation>My follows</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>天涯聚焦</source>
        <translation>Highlights</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>天涯论坛</source>
        <translation>Forum</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>折扣精选</source>
        <translation>Discounts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <location line="+186"/>
        <source>是否立即阅读？</source>
        <translation>Read it now?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>此贴为临时阅读状态，您可以在</source>
        <translation>The thread is followed for now only; you can make it permanent in the </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&quot;我的关注&quot;</source>
        <translation>&quot;My follows&quot;</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>选项卡里将此贴改为永久阅读。</source>
        <translation> tab.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>已经从服务器删除，建议从您的关注删除！是否立即删除？</source>
        <translation> has been deleted on the forum; you may stop following it. Stop following it now?</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>删除成功！</source>
        <translation>Removed.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>删除失败！</source>
        <translation>Could not remove it.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>需要登录才能阅读，暂时无法更新。</source>
        <translation> needs a login to be read and cannot be updated for now.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>所在网站要求浏览器验证，暂时无法更新。</source>
        <translation>: its site asks for a browser check, so the thread cannot be updated for now.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>所在论坛未显示该帖，暂时无法更新。</source>
        <translation>: its forum does not show the thread, so it cannot be updated for now.</translation>
    </message>
    <message numerus="yes">
        <location line="+48"/>
        <source>已经%n天未更新，是否从您的关注删除？</source>
        <translation>
            <numerusform> has not changed for %n day. Stop following it?</numerusform>
            <numerusform> has not changed for %n days. Stop following it?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CQuillmereApp</name>
    <message>
        <location filename="../reader/CQuillmereApp.cpp" line="+127"/>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>无法写入数据目录 %1

阅读器在这里保存关注的帖子、设置和锁文件。请检查这个目录的权限、它是否只读挂载、磁盘是否已满，然后重新启动。</source>
        <translation>Cannot write to the data folder %1

The reader keeps the followed threads, the settings and the lock files there. Please check the folder&apos;s permissions, whether it is mounted read-only and whether the disk is full, then start again.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>无法启动</source>
        <translation>Cannot start</translation>
    </message>
</context>
<context>
    <name>CQuillmereDlg</name>
    <message>
        <location filename="../reader/follow/CQuillmereDlg.cpp" line="+37"/>
        <source>临时阅读</source>
        <translation>For now</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>永久阅读</source>
        <translation>Permanent</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>添加关注网页</source>
        <translation>Follow a thread</translation>
    </message>
    <message>
        <location line="+136"/>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>名字</source>
        <translation>Title</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>作者</source>
        <translation>Starter</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>下载</source>
        <translation>Stored</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>阅读</source>
        <translation>Kept</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>未读</source>
        <translation>Unread</translation>
    </message>
    <message>
        <location line="+197"/>
        <source>设为永久阅读</source>
        <translation>Keep permanently</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>删除选中项</source>
        <translation>Remove the selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导出文本到TXT文件</source>
        <translation>Export as a text file (TXT)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>导出文本到HTML文件</source>
        <translation>Export as a web page (HTML)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导出电子书(EPUB)</source>
        <translation>Export as an e-book (EPUB)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>导出图片</source>
        <translation>Export the pictures</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>更新提醒</source>
        <translation>Notify of new replies</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>设置永久阅读成功！</source>
        <translation>The thread is kept permanently.</translation>
    </message>
    <message numerus="yes">
        <location line="+18"/>
        <source>已删除%n项关注，程序退出并重新运行后生效！</source>
        <translation>
            <numerusform>%n follow removed; this takes effect when the reader starts again.</numerusform>
            <numerusform>%n follows removed; this takes effect when the reader starts again.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+9"/>
        <source>您关注的网页已经达到%n个，建议您从</source>
        <translation>
            <numerusform>You follow %n thread; you may remove the threads you rarely read from the </numerusform>
            <numerusform>You follow %n threads; you may remove the threads you rarely read from the </numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&quot;我的关注&quot;</source>
        <translation>&quot;My follows&quot;</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>选项卡里删除不常阅读的帖！</source>
        <translation> tab.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>在您的关注帖上点鼠标右键，弹出菜单里选择删除选中项。</source>
        <translation>Right-click a followed thread and choose &quot;Remove the selected&quot; in the menu.</translation>
    </message>
</context>
<context>
    <name>CSearchPanel</name>
    <message>
        <location filename="../reader/search/CSearchPanel.cpp" line="+26"/>
        <source>搜索所有关注的帖子：输入词语，词语之间用空格</source>
        <translation>Search every followed thread: words separated by spaces</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+188"/>
        <source>全部帖子</source>
        <translation>All threads</translation>
    </message>
    <message>
        <location line="-185"/>
        <location line="+11"/>
        <source>作者</source>
        <translation>Author</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>帖子</source>
        <translation>Thread</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>页</source>
        <translation>Page</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内容</source>
        <translation>Text</translation>
    </message>
    <message numerus="yes">
        <location line="+165"/>
        <source>找到 %n 条以上</source>
        <translation>
            <numerusform>More than %n post found</numerusform>
            <numerusform>More than %n posts found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>找到 %n 条</source>
        <translation>
            <numerusform>%n post found</numerusform>
            <numerusform>%n posts found</numerusform>
        </translation>
    </message>
    <message>
        <location line="-105"/>
        <location line="+34"/>
        <source>正在更新搜索索引…</source>
        <translation>Updating the search index…</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>请输入要搜索的词语</source>
        <translation>Enter the words to search for</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>搜索索引暂时无法读取</source>
        <translation>The search index cannot be read just now</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>正在重建搜索索引，结果可能不全…</source>
        <translation>Rebuilding the search index; results may be incomplete…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>没有找到</source>
        <translation>Nothing found</translation>
    </message>
</context>
<context>
    <name>CSelExportPageRangeDlg</name>
    <message>
        <location filename="../reader/follow/CSelExportPageRangeDlg.cpp" line="+29"/>
        <source>选择导出范围</source>
        <translation>Pages to export</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>起始页码：</source>
        <translation>First page:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>结束页码：</source>
        <translation>Last page:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>导出楼主帖</source>
        <translation>The starter&apos;s posts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>导出只看某些人</source>
        <translation>The chosen people&apos;s posts</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>参数不正确！</source>
        <translation>These pages are not valid.</translation>
    </message>
</context>
<context>
    <name>CSetSomeBodyDlg</name>
    <message>
        <location filename="../reader/view/CSetSomeBodyDlg.cpp" line="+32"/>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+39"/>
        <location line="+4"/>
        <source>添加成功!</source>
        <translation>Added.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>删除选中项</source>
        <translation>Remove the selected</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>请至少添加一个关注者</source>
        <translation>Please add at least one name</translation>
    </message>
</context>
<context>
    <name>CShowContent</name>
    <message>
        <location filename="../reader/view/CShowContent.cpp" line="+58"/>
        <source>只看楼主</source>
        <translation>Starter only</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>高亮楼主</source>
        <translation>Mark starter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>只看某些人</source>
        <translation>Some people</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>高亮某些人</source>
        <translation>Mark people</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>屏蔽某些人</source>
        <translation>Hide people</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>只看某些内容</source>
        <translation>Some words</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>首页</source>
        <translation>First</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>上一页</source>
        <translation>Previous</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>最新页</source>
        <translation>Newest</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>立即刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>前往原帖</source>
        <translation>Open thread</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <source>回复</source>
        <translation>Reply</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>登录状态</source>
        <translation>Login status</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>夜间</source>
        <translation>Night</translation>
    </message>
    <message>
        <location line="+131"/>
        <source>换回日间颜色</source>
        <translation>Back to day colours</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>夜间阅读：深色背景</source>
        <translation>Night reading: dark background</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>已登录账户：</source>
        <translation>Logged in as </translation>
    </message>
    <message>
        <location line="+115"/>
        <source>阅读范围：第%1页-第%2页</source>
        <translation>Pages %1–%2</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>这个帖子保存在本机的文件已损坏，部分或全部内容无法读取。

是否重新下载这个帖子？损坏的文件会改名保留。</source>
        <translation>The file this thread is stored in is damaged; some or all of it cannot be read.

Download the thread again? The damaged file is kept under another name.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>无法替换损坏的帖子文件，请稍后重新打开这个帖子再试。</source>
        <translation>The damaged thread file could not be replaced; please open the thread again later.</translation>
    </message>
    <message>
        <location line="+289"/>
        <source>获取原始网页地址失败！</source>
        <translation>The thread&apos;s address could not be found.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>请在编辑框输入回复内容！</source>
        <translation>Please write your reply in the box first.</translation>
    </message>
    <message>
        <location line="+115"/>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>只看选择内容</source>
        <translation>Only posts with this text</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>只看此人</source>
        <translation>Only this person</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>添加到只看某些人</source>
        <translation>Add to &quot;Some people&quot;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>添加到屏蔽某些人</source>
        <translation>Add to &quot;Hide people&quot;</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>未选择任何文字！</source>
        <translation>No text is selected.</translation>
    </message>
</context>
<context>
    <name>CSkinDialogEx</name>
    <message>
        <location filename="../skin/CSkinDialogEx.cpp" line="+54"/>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>最大化</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
</context>
<context>
    <name>CStateCore</name>
    <message>
        <location filename="../reader/reading/CStateCore.cpp" line="+118"/>
        <source>第%1页--未下载页面，点击立即下载</source>
        <translation>Page %1: not stored, click to download it now</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>第%1页--已下载页面，点击立即阅读</source>
        <translation>Page %1: stored, click to read it now</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>第%1页--正在阅读页面</source>
        <translation>Page %1: being read</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1页-%2页</source>
        <translation>Pages %1–%2</translation>
    </message>
</context>
<context>
    <name>CTianyaFocusDlg</name>
    <message>
        <location filename="../reader/tabs/CTianyaFocusDlg.cpp" line="+17"/>
        <source>板块</source>
        <translation>Board</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>地址</source>
        <translation>Address</translation>
    </message>
</context>
<context>
    <name>CUpdateSoftDlg</name>
    <message>
        <location filename="../tools/updater/CUpdateSoftDlg.cpp" line="+10"/>
        <source>新版本已下载到：
%1

它不会被自动运行。请退出阅读器后，用它替换原来的程序。</source>
        <translation>The new version was saved as:
%1

It is not run by itself. Close the reader, then replace the old program with it.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>下载失败：所有下载地址都没有给出完整的文件。
请稍后再试，或到网站手动下载。</source>
        <translation>The download failed: no address gave the whole file.
Please try again later, or download it from the website yourself.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source> 升级</source>
        <translation> update</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>正在准备下载…</source>
        <translation>Preparing the download…</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>正在从第%1个地址下载：
%2</source>
        <translation>Downloading from address %1:
%2</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>正在取消…</source>
        <translation>Cancelling…</translation>
    </message>
</context>
<context>
    <name>CrashNotice</name>
    <message>
        <location filename="../tools/crash-notice/main.cpp" line="+14"/>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>程序运行出现错误，请将文件 </source>
        <translation>The program ran into an error. Please send the file </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>发送到</source>
        <translation> to </translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message numerus="yes">
        <location filename="../reader/notices/DesktopNotifier.cpp" line="+27"/>
        <source>%1发表了%n条新回复</source>
        <translation>
            <numerusform>%1 posted %n new reply</numerusform>
            <numerusform>%1 posted %n new replies</numerusform>
        </translation>
    </message>
    <message>
        <location line="+0"/>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>另有%n个关注帖有新回复</source>
        <translation>
            <numerusform>%n more followed thread has new replies</numerusform>
            <numerusform>%n more followed threads have new replies</numerusform>
        </translation>
    </message>
    <message>
        <location line="+68"/>
        <source>阅读</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>ExportMenuCommands</name>
    <message>
        <location filename="../reader/follow/ExportMenuCommands.cpp" line="+26"/>
        <source>正在导出</source>
        <translation>Exporting</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>正在导出《%1》…</source>
        <translation>Exporting &quot;%1&quot;…</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>请选择导出目录</source>
        <translation>Choose the folder to export into</translation>
    </message>
</context>
<context>
    <name>ExportThreads</name>
    <message>
        <location filename="../reader/export/ExportThreads.cpp" line="+29"/>
        <source>读参数失败！</source>
        <translation>The thread could not be read.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>导出失败：%1 不是普通文件（可能是符号链接），没有覆盖。</source>
        <translation>Export failed: %1 is not a regular file (perhaps a symbolic link), so it was not replaced.</translation>
    </message>
    <message numerus="yes">
        <location line="+17"/>
        <source>已导出%n个帖！</source>
        <translation>
            <numerusform>%n post exported.</numerusform>
            <numerusform>%n posts exported.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+34"/>
        <source>导出图片失败：磁盘可能已满，或帖子文件无法读取；没有留下图片。</source>
        <translation>Exporting the pictures failed: the disk may be full, or the thread&apos;s file could not be read; no picture was left.</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>已导出%n张图片！</source>
        <translation>
            <numerusform>%n picture exported.</numerusform>
            <numerusform>%n pictures exported.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FollowQuestion</name>
    <message>
        <location filename="../reader/tabs/FollowQuestion.cpp" line="+11"/>
        <source>是否将</source>
        <translation>Follow </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>添加为关注？</source>
        <translation>?</translation>
    </message>
</context>
<context>
    <name>PostHtml</name>
    <message>
        <location filename="../reader/reading/PostHtml.cpp" line="+15"/>
        <source>第%1页</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>作者：</source>
        <translation>Author: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>发表日期：</source>
        <translation>Posted: </translation>
    </message>
    <message>
        <location line="+26"/>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>以下是新回复</source>
        <translation>New replies below</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
</context>
<context>
    <name>ReaderTray</name>
    <message>
        <location filename="../reader/notices/ReaderTray.cpp" line="+9"/>
        <source>显示主窗口</source>
        <translation>Show the main window</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message numerus="yes">
        <location line="+16"/>
        <source>Quillmere - %n条未读</source>
        <translation>
            <numerusform>Quillmere - %n unread</numerusform>
            <numerusform>Quillmere - %n unread</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServerMessage</name>
    <message>
        <location filename="../reader/session/ServerMessages.cpp" line="+13"/>
        <source>添加关注网页超时！</source>
        <translation> could not be followed: the forum did not answer in time.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>解析网页失败!</source>
        <translation> could not be followed: its page could not be read.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>指定页已经设为关注!</source>
        <translation> is followed already.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>创建数据库文件失败!</source>
        <translation> could not be followed: its file could not be made.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>保存基本信息到数据库失败!</source>
        <translation> could not be followed: its details could not be stored.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>添加关注成功!</source>
        <translation> is followed now. </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>解析网页失败导致登录失败！</source>
        <translation>Login failed: the login page could not be read.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>登录成功！</source>
        <translation>Logged in.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>回复成功！</source>
        <translation>Your reply was posted.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>回复失败！</source>
        <translation>Your reply could not be posted.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>未能下载该帖：网站没有答复（可能无法连接）!</source>
        <translation> could not be downloaded: the site did not answer (perhaps no connection).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网站繁忙，多次等待后仍拒绝请求，未能读取该帖!</source>
        <translation> could not be read: the site stayed busy and refused it after several waits.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>该帖要求登录后才能查看，未能读取!</source>
        <translation> could not be read: the thread is shown only after a login.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网站要求先通过浏览器验证，未能读取该帖!</source>
        <translation> could not be read: the site asks for a browser check first.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>论坛未给出该帖!</source>
        <translation> could not be read: the forum did not give the thread.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>无法识别的网址。可以关注的帖子网址：
Discuz! X：forum.php?mod=viewthread&amp;tid=N 或 thread-N-P-1.html
XenForo 2：/threads/标题.N/、/threads/N/、/threads/标题.N/page-P、/threads/标题.N/post-M
phpBB 3：viewtopic.php?t=N（可带 f=、start=）或 viewtopic.php?p=M#pM
Discourse：/t/标题/N、/t/N、/t/标题/N/楼层</source>
        <translation> is not an address Quillmere knows. Thread addresses it follows:
Discuz! X: forum.php?mod=viewthread&amp;tid=N or thread-N-P-1.html
XenForo 2: /threads/title.N/, /threads/N/, /threads/title.N/page-P, /threads/title.N/post-M
phpBB 3: viewtopic.php?t=N (also with f=, start=) or viewtopic.php?p=M#pM
Discourse: /t/title/N, /t/N, /t/title/N/post</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>网站答复错误 %1，未能读取该帖!</source>
        <translation> could not be read: the site answered with error %1.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>论坛提示：</source>
        <translation> could not be read; the forum says: </translation>
    </message>
</context>
<context>
    <name>ShowMessage</name>
    <message>
        <location filename="../reader/ui/ShowMessage.cpp" line="+25"/>
        <source>消息</source>
        <translation>Message</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>否</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>SoftUpdate</name>
    <message>
        <location filename="../reader/SoftUpdate.cpp" line="+54"/>
        <source>是否立即升级？</source>
        <translation>Update now?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>准备升级文件失败！</source>
        <translation>The update files could not be prepared.</translation>
    </message>
</context>
<context>
    <name>SomeBodyRules</name>
    <message>
        <location filename="../reader/reading/SomeBodyRules.cpp" line="+11"/>
        <source>添加成功!</source>
        <translation>Added.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>设置只看某些人</source>
        <translation>Only some people</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+4"/>
        <location line="+4"/>
        <source>用户ID</source>
        <translation>User ID</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>请输入只看用户ID：</source>
        <translation>User ID to show:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设置高亮某些人</source>
        <translation>Mark some people</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>请输入高亮用户ID：</source>
        <translation>User ID to mark:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设置屏蔽某些人</source>
        <translation>Hide some people</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>请输入屏蔽用户ID：</source>
        <translation>User ID to hide:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设置只看某些内容</source>
        <translation>Only some words</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>内容</source>
        <translation>Words</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>请输入只看内容：</source>
        <translation>Words to show:</translation>
    </message>
    <message>
        <location line="+56"/>
        <location line="+17"/>
        <source>请选择用户名！</source>
        <translation>Please choose a name.</translation>
    </message>
    <message>
        <location line="-14"/>
        <source>读设置失败!</source>
        <translation>The settings could not be read.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>添加失败!</source>
        <translation>Could not add it.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>未选择任何文字！</source>
        <translation>No text is selected.</translation>
    </message>
</context>
<context>
    <name>UpdateSoft</name>
    <message>
        <location filename="../tools/updater/main.cpp" line="+66"/>
        <source> 升级</source>
        <translation> update</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请从阅读器中启动升级。</source>
        <translation>Please start the update from the reader.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>升级说明中没有下载地址。</source>
        <translation>The update description names no download address.</translation>
    </message>
</context>
<context>
    <name>quillmere-cli</name>
    <message>
        <location filename="../tools/cli/CliArguments.cpp" line="+31"/>
        <source>option %1 needs a value</source>
        <translation>option %1 needs a value</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>option %1 needs a number from %2 to %3, not &quot;%4&quot;</source>
        <translation>option %1 needs a number from %2 to %3, not &quot;%4&quot;</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>not a follow number: &quot;%1&quot;</source>
        <translation>not a follow number: &quot;%1&quot;</translation>
    </message>
    <message>
        <location line="+32"/>
        <location line="+8"/>
        <source>option --home needs a folder</source>
        <translation>option --home needs a folder</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>option --wait needs a number of seconds from 0 to 3600</source>
        <translation>option --wait needs a number of seconds from 0 to 3600</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>no command given (list, unread, read, search or export)</source>
        <translation>no command given (list, unread, read, search or export)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>only one of --first, --latest and --page may be given</source>
        <translation>only one of --first, --latest and --page may be given</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>only one of --next and --previous may be given</source>
        <translation>only one of --next and --previous may be given</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>option --author needs a name</source>
        <translation>option --author needs a name</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>unknown option %1 for %2</source>
        <translation>unknown option %1 for %2</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>read needs one follow number</source>
        <translation>read needs one follow number</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>search needs words to find</source>
        <translation>search needs words to find</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>export needs a kind (txt, html, epub, pictures) and a follow number</source>
        <translation>export needs a kind (txt, html, epub, pictures) and a follow number</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>unknown export kind &quot;%1&quot; (txt, html, epub, pictures)</source>
        <translation>unknown export kind &quot;%1&quot; (txt, html, epub, pictures)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>export needs --out DIR</source>
        <translation>export needs --out DIR</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the first page comes after the last</source>
        <translation>the first page comes after the last</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>unknown command &quot;%1&quot; (list, unread, read, search or export)</source>
        <translation>unknown command &quot;%1&quot; (list, unread, read, search or export)</translation>
    </message>
    <message>
        <location filename="../tools/cli/CliCommands.cpp" line="+30"/>
        <source>临时阅读</source>
        <translation>for now</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>永久阅读</source>
        <translation>permanent</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>cannot read the home %1 (no %2 there)</source>
        <translation>cannot read the home %1 (no %2 there)</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>the catalogue of the home is locked by another program (waited %1 s)</source>
        <translation>the catalogue of the home is locked by another program (waited %1 s)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>cannot read the catalogue of the home (%1 is damaged)</source>
        <translation>cannot read the catalogue of the home (%1 is damaged)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>the thread file of follow %1 is locked by another program (waited %2 s): %3</source>
        <translation>the thread file of follow %1 is locked by another program (waited %2 s): %3</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>cannot read the thread file of follow %1 (missing or damaged): %2</source>
        <translation>cannot read the thread file of follow %1 (missing or damaged): %2</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>no follow number %1 in this home</source>
        <translation>no follow number %1 in this home</translation>
    </message>
    <message numerus="yes">
        <location line="+40"/>
        <location line="+47"/>
        <source>未读%n</source>
        <translation>
            <numerusform>%n unread</numerusform>
            <numerusform>%n unread</numerusform>
        </translation>
    </message>
    <message>
        <location line="-38"/>
        <source>no followed threads in this home</source>
        <translation>no followed threads in this home</translation>
    </message>
    <message>
        <location line="+40"/>
        <location line="+322"/>
        <source>第%1页</source>
        <translation>page %1</translation>
    </message>
    <message>
        <location line="-312"/>
        <source>nothing unread in this home</source>
        <translation>nothing unread in this home</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>==== 第%1屏（%2）  起始页 %3  结束页 %4  上一屏 %5  下一屏 %6
</source>
        <translation>==== screen %1 (%2)  first page %3  last page %4  previous screen %5  next screen %6
</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>第%1页  作者：%2  发表日期：%3</source>
        <translation>page %1  author: %2  posted: %3</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>  颜色：</source>
        <translation>  colour: </translation>
    </message>
    <message>
        <location line="+13"/>
        <source>no posts to show in follow %1</source>
        <translation>no posts to show in follow %1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>no posts in that range and choice in follow %1</source>
        <translation>no posts in that range and choice in follow %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>cannot write %1 (the disk may be full or the folder not writable); nothing was written</source>
        <translation>cannot write %1 (the disk may be full or the folder not writable); nothing was written</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>no such folder: %1</source>
        <translation>no such folder: %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>cannot write the pictures into %1 (the disk may be full or the folder not writable); none were kept</source>
        <translation>cannot write the pictures into %1 (the disk may be full or the folder not writable); none were kept</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>no downloaded pictures in follow %1</source>
        <translation>no downloaded pictures in follow %1</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>cannot write %1: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>no posts in that range and choice: %1</source>
        <translation>no posts in that range and choice: %1</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>nothing to search for in &quot;%1&quot;</source>
        <translation>nothing to search for in &quot;%1&quot;</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>the search index of the home is locked by another program (waited %1 s)</source>
        <translation>the search index of the home is locked by another program (waited %1 s)</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>the search index of the home is locked by another program</source>
        <translation>the search index of the home is locked by another program</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>cannot read the search index of the home</source>
        <translation>cannot read the search index of the home</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>no posts found for &quot;%1&quot;</source>
        <translation>no posts found for &quot;%1&quot;</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>unknown command &quot;%1&quot;</source>
        <translation>unknown command &quot;%1&quot;</translation>
    </message>
</context>
</TS>
