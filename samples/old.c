/* calc.c : a small calculator used as the suite's sample */
#include <stdio.h>
#include <stdlib.h>

#define MAXSTACK 32

static int stack[MAXSTACK];
static int depth;

/* push one value */
static void push(int v)
{
	if (depth < MAXSTACK)
		stack[depth++] = v;
}

/* pop one value, 0 when empty */
static int pop(void)
{
	if (depth > 0)
		return stack[--depth];
	return 0;
}

static int apply(char op)
{
	int b = pop();
	int a = pop();
	switch (op) {
	case '+': return a + b;
	case '-': return a - b;
	case '*': return a * b;
	default:  return 0;
	}
}

int main(int argc, char **argv)
{
	int i;
	for (i = 1; i < argc; i++) {
		if (argv[i][0] >= '0' && argv[i][0] <= '9')
			push(atoi(argv[i]));
		else
			push(apply(argv[i][0]));
	}
	printf("%d\n", pop());
	return 0;
}
