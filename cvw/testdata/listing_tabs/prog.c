/* count */
#include <stdio.h>
int main(void)
{
	int i;
	for (i = 0; i < 3; i++) {
		/* Skips only 1, so the program prints 0 and 2. */
		if (i == 1)
			continue;
		else
			printf("%d\n", i);
	}
	return 0;
}
