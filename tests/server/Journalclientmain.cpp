// One client seat for the shared-books tests: journalclient VUZUR.INI CLIENT COUNT
#include "tests/server/Journalclient.h"

int main(int argc, char** argv)
{
    return serverclients::ClientMain(argc, argv);
}
