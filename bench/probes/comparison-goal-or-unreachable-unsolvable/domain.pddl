(define (domain cmpu) (:requirements :adl :fluents)
 (:predicates (p) (q))
 (:functions (x))
 (:action add :parameters () :precondition (and) :effect (and (q) (decrease (x) 1))))
