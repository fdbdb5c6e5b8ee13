// A loaded package with a metadata tree, the command manager and the data
// modifier registered, and every succeeded command kept for undo and redo.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/IUndoableCommand.h"
#include "data/DataModifierAsync.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"

namespace TreeControllerFixture {

using namespace Ptv::MVXData::Content;

struct EditServices : ::testing::Test
{
    EditServices()
    {
        using Ptv::Core::ComponentsTable;
        commandManager = ComponentsTable::addComponent(new Ptv::Core::CommandManager());
        modifier = ComponentsTable::addComponent(
            new Ptv::Data::DataModifierAsync(commandManager.staticCast<Ptv::Core::ICommandManager>()));
        QObject::connect(commandManager.data(), &Ptv::Core::ICommandManager::commandSucceedSignal,
                         [this](const Ptv::Core::ICommand::SPtr& command) {
                             commands.push_back(command);
                             names.push_back(command->name());
                         });
        package = new Package();
        root.content.pushBackNoHistory(package);
    }

    ~EditServices() override
    {
        using Ptv::Core::ComponentsTable;
        ComponentsTable::removeComponent(ComponentsTable::instance(), modifier.staticCast<QObject>());
        ComponentsTable::removeComponent(ComponentsTable::instance(), commandManager.staticCast<QObject>());
    }

    Tree& tree() { return package->metadata; }

    /// Undoes the succeeded commands, last first, from the given position.
    void undoFrom(std::size_t first)
    {
        for (std::size_t i = commands.size(); i > first; --i)
            ASSERT_TRUE(commands[i - 1].dynamicCast<Ptv::Core::IUndoableCommand>()->undo());
    }
    void redoFrom(std::size_t first)
    {
        for (std::size_t i = first; i < commands.size(); ++i)
            ASSERT_TRUE(commands[i].dynamicCast<Ptv::Core::IUndoableCommand>()->redo());
    }

    /// Text form of a tree: name=value for leaves (url leaves as name@value),
    /// name[...] for groups.
    static std::string dump(const Tree& list)
    {
        std::string text;
        for (TreeNode* node : list.items()) {
            if (!text.empty())
                text += ' ';
            text += node->name.value();
            if (auto* group = dynamic_cast<TreeList*>(node))
                text += '[' + dump(group->children) + ']';
            else if (auto* str = dynamic_cast<TreeValueStr*>(node))
                text += '=' + str->value.value();
            else if (auto* url = dynamic_cast<TreeValueUrl*>(node))
                text += '@' + url->value.value();
        }
        return text;
    }

    /// Appends a node built without history.
    template <typename T>
    static T* add(Tree& list, const std::string& name, const std::string& value = std::string())
    {
        auto* node = new T();
        node->name.setValueNoHistory(name);
        if constexpr (!std::is_same_v<T, TreeList>)
            node->value.setValueNoHistory(value);
        list.pushBackNoHistory(node);
        return node;
    }

    // The tree outlives the commands that hold its undo history.
    PackagesList root;
    Package* package = nullptr;
    QSharedPointer<Ptv::Core::CommandManager> commandManager;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    std::vector<Ptv::Core::ICommand::SPtr> commands;
    std::vector<QString> names;
};

} // namespace TreeControllerFixture
